// Line-by-line reading from a file descriptor that another thread can stop at any moment:
// each wait polls the descriptor together with a pipe that stop() writes to, so a thread
// blocked on standard input can still be joined.
#pragma once

#include <atomic>
#include <optional>
#include <string>

namespace orvex::sys {

class StoppableLineReader {
 public:
  // Reads `fd`, which stays open and the caller's. Check ok() before use.
  explicit StoppableLineReader(int fd);
  ~StoppableLineReader();
  StoppableLineReader(const StoppableLineReader&) = delete;
  StoppableLineReader& operator=(const StoppableLineReader&) = delete;

  // False when the stop pipe could not be made (no descriptors left): such a reader could
  // never be stopped, so it reads nothing.
  bool ok() const { return stopRead_ >= 0; }

  // The next line without its line feed; nothing at the end of the input (a last line without
  // a line feed counts as unfinished and is dropped), on a read error, or once stopped.
  std::optional<std::string> next();

  // Makes a next() in progress, and every later one, return nothing. Any thread may call it.
  void stop();

 private:
  int fd_;
  int stopRead_ = -1;
  int stopWrite_ = -1;
  std::atomic<bool> stopped_{false};
  std::string buffer_;  // read but not yet returned
};

}  // namespace orvex::sys
