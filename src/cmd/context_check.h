// Checking the configured context before a command that needs it: the hint line naming the
// workspace and project in use, and whether the configured workspace can be reached and holds
// the configured project.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "cmd/context.h"
#include "cmd/fatal.h"
#include "config/config.h"
#include "sdk/pending.h"
#include "sdk/records/projects.h"
#include "sys/error.h"

namespace orvex::sdk {
class Client;  // sdk/client.h
}

namespace orvex::cmd {

// "  ▸ workspace=… project=… (where each came from)" on the error stream.
void printConfigHints(const Context& context);
// Whether the pre-run hook validates the context for `command` (not for a listing of every
// workspace).
bool shouldValidateContext(const cli::Command& command);
// The configured workspace, or "default".
std::string configuredWorkspaceLabel(const config::Resolved& resolved);
// Whether the configured workspace lists its projects and holds the configured project. Its
// request goes out when the check is made, alongside whatever is asked for next; the answer is
// waited for at the first `verdict`. Safe to share between threads.
class ContextCheck {
 public:
  ContextCheck(const Context& context, const sdk::Client& client);

  // Success, or the failure to report; the same each time.
  const Status& verdict();
  // The projects of the configured workspace as the check listed them; null when the list
  // failed. Waits like `verdict`.
  const std::vector<sdk::Project>* projects();
  // The workspace whose projects were listed (empty: the user's default).
  const std::string& workspace() const { return workspace_; }

 private:
  std::string workspace_;
  std::string label_;
  std::string project_;
  std::mutex mutex_;
  std::optional<sdk::Pending<std::vector<sdk::Project>>> pending_;  // until taken
  std::optional<std::vector<sdk::Project>> projects_;
  Status verdict_;
};
Status validateProjectSelection(const std::string& workspaceLabel, const std::string& project,
                                const std::vector<sdk::Project>& projects, const Error* listError);
// Where a command waits for the pre-run context check, which goes out alongside the command's
// first reads instead of before them. While installed (`Context::contextGate`):
//   - a platform request that changes something goes out only once the check has passed, and
//     the answer to a read is handed over only then (the client `Context::newClient` makes);
//     when the check failed, the request's answer is the check's failure, an error value
//     carrying `ContextCheckFailed`, which the SDK hands back like any transport failure;
//   - nothing is shown before it has passed: a command reaches its streams and forms only
//     through `Context::out()`, `err()` and `forms()`, which wait for it;
//   - the end of the run waits for it.
// A failed check is the one failure shown, as if the command had never started: `fatal` shows
// the check's own text for an error carrying its verdict, whatever the command wrapped it in,
// and any other failure the command ends with gives way to it (`runTree` in root.cpp).
class ContextGate {
 public:
  explicit ContextGate(std::shared_ptr<ContextCheck> check) : check_(std::move(check)) {}

  // Returns once the check has passed; throws its failure when it did not.
  void pass() const;
  ContextCheck& check() const { return *check_; }
  // `base` with requests held to the check as above.
  sys::TransportPtr hold(sys::TransportPtr base) const;

 private:
  std::shared_ptr<ContextCheck> check_;
  // Set once the check has passed, so that writes after the first ask nothing.
  mutable std::atomic<bool> passed_ = false;
};

// "; available projects: a, b" (sorted), or empty.
std::string projectListHint(const std::vector<sdk::Project>& projects);

}  // namespace orvex::cmd
