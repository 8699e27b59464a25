#include "build_settings.h"
#include "cmd/root.h"

int main(int argc, char** argv) {
  orvex::cmd::version = orvex::settings::kVersion;
  return orvex::cmd::Execute(argc, argv);
}
