/*
 * Returns lines from a descriptor while staying interruptible. next() serves lines from buffer_
 * and, when it holds no complete one, waits in poll on both fd_ and the stop pipe. stop() sets
 * stopped_ and writes a byte, which ends that wait.
 */
#include "sys/line_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace orvex::sys {

StoppableLineReader::StoppableLineReader(int fd) : fd_(fd) {
  int ends[2];
  if (::pipe(ends) != 0) return;
  // Keeps both pipe ends from staying open in programs started through exec.
  for (int end : ends) ::fcntl(end, F_SETFD, FD_CLOEXEC);
  stopRead_ = ends[0];
  stopWrite_ = ends[1];
}

StoppableLineReader::~StoppableLineReader() {
  if (!ok()) return;
  ::close(stopRead_);
  ::close(stopWrite_);
}

std::optional<std::string> StoppableLineReader::next() {
  if (!ok()) return std::nullopt;
  for (;;) {
    // Tested before the buffer, so lines already read are not returned after a stop.
    if (stopped_) return std::nullopt;
    if (auto end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    pollfd waits[2] = {{fd_, POLLIN, 0}, {stopRead_, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    // The wake byte is never read, so the pipe stays readable.
    if (waits[1].revents != 0) return std::nullopt;
    if (waits[0].revents == 0) continue;
    char chunk[4096];
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      return std::nullopt;  // end of input (an unfinished last line is dropped) or an error
    }
  }
}

void StoppableLineReader::stop() {
  stopped_ = true;
  if (!ok()) return;
  const char wake = 1;
  ssize_t written;
  do {
    written = ::write(stopWrite_, &wake, 1);
  } while (written < 0 && errno == EINTR);
}

}  // namespace orvex::sys
