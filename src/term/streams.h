// The streams a run reads and writes: a caller's std::istream and std::ostream (tests), or the
// process's standard ones. Making any std::iostream costs its first user the C++ locale, some
// forty thousand instructions and a sixth of the start of a command that makes no request;
// `--version` and the help only write a ready text, so the standard streams write such text to
// the C library's stream directly and make their std::ostream at the first use of one.
#pragma once

#include <cstdio>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string_view>

namespace orvex::term {

// Names the process's standard streams where a constructor takes a run's streams.
struct StandardStreams {};

class Output {
 public:
  // Writes to `stream`, which outlives this.
  Output(std::ostream& stream);  // NOLINT(google-explicit-constructor): a test's stream
  // Writes to the C library's `file` (stdout, stderr). Nothing is held on this side, so
  // direct writes and the std::ostream's keep their order; `flushFirst`, when not null, is
  // flushed before each write, as standard error's text follows what standard output printed.
  Output(std::FILE* file, std::FILE* flushFirst);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();

  // The std::ostream, made at the first call for a standard stream.
  std::ostream& stream() const;
  operator std::ostream&() const { return stream(); }  // NOLINT(google-explicit-constructor)

  Output& operator<<(std::string_view text);
  Output& operator<<(char c) { return *this << std::string_view(&c, 1); }
  Output& flush();

 private:
  struct Made;
  mutable std::ostream* stream_ = nullptr;
  std::FILE* file_ = nullptr;
  std::FILE* flushFirst_ = nullptr;
  mutable std::once_flag making_;
  mutable std::unique_ptr<Made> made_;
};

class Input {
 public:
  // Reads `stream`, which outlives this.
  Input(std::istream& stream);  // NOLINT(google-explicit-constructor): a test's stream
  // Reads the C library's `file` (stdin), flushing `tied` (standard output) before each read,
  // so that a prompt is out before its answer is waited for.
  Input(std::FILE* file, Output& tied);
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input();

  // The std::istream, made at the first call for a standard stream.
  std::istream& stream() const;
  operator std::istream&() const { return stream(); }  // NOLINT(google-explicit-constructor)

 private:
  struct Made;
  mutable std::istream* stream_ = nullptr;
  std::FILE* file_ = nullptr;
  Output* tied_ = nullptr;
  mutable std::once_flag making_;
  mutable std::unique_ptr<Made> made_;
};

}  // namespace orvex::term
