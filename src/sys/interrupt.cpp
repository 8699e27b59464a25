#include "sys/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace orvex::sys {
namespace {

// Everything the handler touches is fixed-size storage written before it can run, so the
// handler itself only calls async-signal-safe functions.
std::atomic<void (*)()> gCleanup{nullptr};
std::array<char, 512> gNote{};
std::atomic<size_t> gNoteLength{0};

void onInterrupt(int signal) {
  if (void (*cleanup)() = gCleanup.load()) cleanup();
  static const char kNewline = '\n';
  ssize_t ignored = write(STDERR_FILENO, &kNewline, 1);
  size_t length = gNoteLength.load();
  if (length > 0) ignored = write(STDERR_FILENO, gNote.data(), length);
  (void)ignored;
  _exit(128 + signal);
}

}  // namespace

void installInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // Whichever of them ends the program, the terminal is put back first.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaddset(&action.sa_mask, signal);
  }
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

void setInterruptCleanup(void (*cleanup)()) {
  gCleanup.store(cleanup);
}

void setInterruptNote(const std::string& note) {
  gNoteLength.store(0);
  std::string line = note.empty() || note.back() == '\n' ? note : note + "\n";
  size_t length = std::min(line.size(), gNote.size());
  std::memcpy(gNote.data(), line.data(), length);
  gNoteLength.store(length);
}

}  // namespace orvex::sys
