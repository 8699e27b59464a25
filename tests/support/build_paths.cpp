/*
 * Turns the path macros set by the build into constants that the other test sources link against.
 */
#include "support/build_paths.h"

namespace orvex::testsupport {

const char* const kOrvexBinary = ORVEX_BINARY;
const char* const kSourceDir = ORVEX_SOURCE_DIR;
const char* const kEmulatorMain = ORVEX_EMULATOR_MAIN;
const char* const kExitProbe = ORVEX_EXIT_PROBE;

}  // namespace orvex::testsupport
