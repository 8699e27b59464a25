// Where this build put what the tests run. Only build_paths.cpp is compiled with these paths,
// which differ from clone to clone: every other test source compiles to the same object in
// any clone, so ccache serves a second one.
#pragma once

namespace orvex::testsupport {

extern const char* const kOrvexBinary;   // the built orvex
extern const char* const kSourceDir;     // the repository
extern const char* const kEmulatorMain;  // the emulator's entry point
extern const char* const kExitProbe;     // e2e/exit_probe.cpp, built as a library to preload

}  // namespace orvex::testsupport
