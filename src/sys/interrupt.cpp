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
// The pending temporary file and its folder, as C strings; armed only while both are whole.
std::array<char, 4096> gRemovalFile{};
std::array<char, 4096> gRemovalDir{};
std::atomic<bool> gRemovalArmed{false};

// Copies `text` with its terminating NUL; false when it does not fit.
bool store(std::array<char, 4096>& slot, const std::string& text) {
  if (text.size() >= slot.size()) return false;
  std::memcpy(slot.data(), text.c_str(), text.size() + 1);
  return true;
}

void onInterrupt(int signal) {
  if (gRemovalArmed.load()) {
    ::unlink(gRemovalFile.data());
    if (gRemovalDir[0] != '\0') ::rmdir(gRemovalDir.data());
  }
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

void setInterruptRemoval(const std::string& file, const std::string& dir) {
  gRemovalArmed.store(false);
  // A path too long for the slot is not registered; such paths do not occur in practice.
  if (store(gRemovalFile, file) && store(gRemovalDir, dir)) gRemovalArmed.store(true);
}

void clearInterruptRemoval() {
  gRemovalArmed.store(false);
}

}  // namespace orvex::sys
