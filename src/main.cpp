#include "build_version.h"
#include "cmd/root.h"

int main(int argc, char** argv) {
  orvex::cmd::version = orvex::settings::kVersion;
  orvex::cmd::devVersion = orvex::settings::kDevVersion;
  return orvex::cmd::Execute(argc, argv);
}
