/*
 * Passes the arguments and two version strings to Execute, whose result becomes the exit status.
 */
#include "build_version.h"
#include "cmd/root.h"

int main(int argc, char** argv) {
  return orvex::cmd::Execute(
      argc, argv,
      {.release = orvex::settings::kVersion, .described = orvex::settings::kDevVersion});
}
