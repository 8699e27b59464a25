// Preloaded into orvex by process_end_test.cpp: says on standard error when the process runs
// the exit handlers and destructors of its libraries, which an end by _exit skips.
#include <unistd.h>

namespace {

__attribute__((destructor)) void sayExitHandlersRan() {
  static const char kLine[] = "exit handlers ran\n";
  ssize_t ignored = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  (void)ignored;
}

}  // namespace
