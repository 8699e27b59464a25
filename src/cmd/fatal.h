// The one way a command fails. `fatal` ends the handler by throwing a Failure that unwinds to
// `Execute` (destructors run, threads are joined on the way); `Execute` prints it for people
// or, in JSON mode, as a JSON object, with upgrade hints when the platform rejected this
// client's schema, and returns exit status 1.
#pragma once

#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "sys/error.h"
#include "term/style.h"

namespace orvex::cmd {

class Failure : public std::exception {
 public:
  explicit Failure(std::string message, bool reported = false)
      : message_(std::move(message)), reported_(reported) {}
  // A failure shown as `message` whose upgrade hint is judged on `hintSource`, the text as the
  // platform gave it (`message` may have had parts hidden).
  Failure(std::string message, std::string hintSource)
      : message_(std::move(message)), hintSource_(std::move(hintSource)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }
  const std::string& hintSource() const { return hintSource_ ? *hintSource_ : message_; }
  // The platform refused the API key somewhere along the way (the text may not show it).
  bool keyRefused() const { return keyRefused_; }
  void setKeyRefused(bool refused) { keyRefused_ = refused; }
  // The command has already said what went wrong: `Execute` prints nothing more.
  bool reported() const { return reported_; }

 private:
  std::string message_;
  std::optional<std::string> hintSource_;
  bool reported_ = false;
  bool keyRefused_ = false;
};

// The detail of an error that a platform request got in place of its answer because the
// pre-run context check failed (see ContextGate): `failure` is the check's own.
struct ContextCheckFailed {
  Error failure;
};

[[noreturn]] void fatal(const std::string& message);
// Ends the run with the error's text (after "<prefix>: " when a prefix is given), keeping what
// its causes say about the failure. An error carrying `ContextCheckFailed` ends it with the
// check's failure alone, whatever the command made of it: that is the one failure shown.
[[noreturn]] void fatal(const Error& error, const std::string& prefix = "");

// Ends the run with exit status 1 after the command has written its own explanation to
// standard error (in every mode, JSON included).
[[noreturn]] void exitReported();

// The value of a successful result, or the end of the run with the error's text (after
// "<prefix>: " when a prefix is given).
template <typename T>
T orFatal(Result<T> result, const std::string& prefix = "") {
  if (!result) fatal(result.error(), prefix);
  return std::move(*result);
}
inline void orFatal(const Status& status, const std::string& prefix = "") {
  if (!status) fatal(status.error(), prefix);
}

// Writes a failure to `err`: "  ✕ " and the message, then any upgrade hint lines; in JSON mode
// one compact object with "error" and, with hints, "update_hint". The message often carries
// the platform's words: on a terminal its control characters are made visible. The hints are
// judged on `hintSource` when given; they name the upgrade for the install at `executablePath`.
// `keyRefused` adds the login hint whatever the text says.
void printFailure(std::ostream& err, const term::Palette& palette, const std::string& message,
                  bool jsonMode, bool errIsTerminal,
                  const std::optional<std::string>& executablePath,
                  const std::string* hintSource = nullptr, bool keyRefused = false);

std::vector<std::string> upgradeHintLines(const term::Palette& palette, const std::string& message,
                                          const std::optional<std::string>& executablePath);
bool looksLikeSchemaMismatch(const std::string& message);
// The hint after a failure whose platform answer refused the API key (`keyRefused`, or a text
// that shows it); none otherwise.
std::vector<std::string> rejectedKeyHintLines(const term::Palette& palette,
                                              const std::string& message, bool keyRefused);

}  // namespace orvex::cmd
