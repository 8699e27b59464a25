#include "cmd/fatal.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "cmd/install_method.h"
#include "sys/json.h"
#include "term/style.h"
#include "term/text.h"
#include "term/visible.h"

namespace orvex::cmd {
namespace {

// Must be written in lower case, because the message is lowered before it is searched for them.
constexpr std::array<std::string_view, 7> kSchemaMismatchMarkers = {
    "graphql_validation_failed", "cannot query field", "unknown argument",  "unknown type",
    "unknown input field",       "did you mean",       "returned error 422"};

// How much of a failure's text is shown to people: platform answers echoed in full (a proxy's
// error page) can run to megabytes.
constexpr std::size_t kShownFailureBytes = 16 * 1024;

// `message` cut after kShownFailureBytes on a character boundary, saying how much was left out.
std::string shownFailureText(const std::string& message) {
  if (message.size() <= kShownFailureBytes) return message;
  // message[cut] is the first byte left out. While it is a UTF-8 continuation byte, the cut moves
  // back, so a character is dropped whole: one of three bytes starting at 16383 moves the cut from
  // 16384 to 16383.
  std::size_t cut = kShownFailureBytes;
  while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
  return message.substr(0, cut) + "… (" + std::to_string(message.size() - cut) + " more bytes)";
}

}  // namespace

void fatal(const std::string& message) {
  throw Failure(message);
}

void fatal(const Error& error, const std::string& prefix) {
  if (const auto* check = error.detail<ContextCheckFailed>()) fatal(check->failure);
  Failure failure(prefix.empty() ? error.message() : prefix + ": " + error.message());
  failure.setKeyRefused(error.detail<CredentialsRefused>() != nullptr);
  throw failure;
}

void exitReported() {
  throw Failure("", true);
}

void printFailure(std::ostream& err, const term::Palette& palette, const std::string& message,
                  bool jsonMode, bool errIsTerminal,
                  const std::optional<std::string>& executablePath, const std::string* hintSource,
                  bool keyRefused) {
  std::vector<std::string> hints =
      upgradeHintLines(palette, hintSource ? *hintSource : message, executablePath);
  if (jsonMode) {
    nlohmann::json object;  // sorted keys: "error" before "update_hint"
    object["error"] = message;
    if (!hints.empty()) object["update_hint"] = hints;
    err << sys::encodeJSON(object) << '\n';
  } else {
    err << palette.error("  ✕ ") << term::forStream(shownFailureText(message), errIsTerminal)
        << '\n';
    for (const std::string& line : hints) err << line << '\n';
    for (const std::string& line :
         rejectedKeyHintLines(palette, hintSource ? *hintSource : message, keyRefused)) {
      err << line << '\n';
    }
  }
  err.flush();
}

bool looksLikeSchemaMismatch(const std::string& message) {
  std::string text = term::lowerASCII(message);
  return std::any_of(kSchemaMismatchMarkers.begin(), kSchemaMismatchMarkers.end(),
                     [&](std::string_view marker) { return text.find(marker) != text.npos; });
}

std::vector<std::string> upgradeHintLines(const term::Palette& palette, const std::string& message,
                                          const std::optional<std::string>& executablePath) {
  if (!looksLikeSchemaMismatch(message)) return {};
  std::vector<std::string> lines = {
      "", palette.warn("  Hint:") + " your CLI may be older than the API schema."};
  for (std::string& line :
       updateInstructionLines(palette, detectInstallMethod(executablePath), "latest")) {
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> rejectedKeyHintLines(const term::Palette& palette,
                                              const std::string& message, bool keyRefused) {
  // A refused key is answered with status 401, or with the UNAUTHENTICATED code in the body.
  if (!keyRefused && message.find("returned error 401:") == std::string::npos &&
      message.find("\"UNAUTHENTICATED\"") == std::string::npos) {
    return {};
  }
  return {"",
          palette.warn("  Hint:") +
              " the platform rejected the API key (expired, revoked or mistyped).",
          "  Log in again: " + palette.bold("orvex login")};
}

}  // namespace orvex::cmd
