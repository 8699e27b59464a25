#include "cmd/context_check.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "cli/text.h"
#include "cmd/command.h"
#include "sdk/client.h"
#include "sdk/records/projects.h"
#include "term/style.h"

namespace orvex::cmd {

std::string configuredWorkspaceLabel(const config::Resolved& resolved) {
  // The label is for messages only; the check sends the workspace as configured, even when it is
  // empty.
  return resolved.Workspace.empty() ? "default" : resolved.Workspace;
}

void printConfigHints(const Context& context) {
  const config::Resolved& resolved = context.resolvedConfig;
  // The values may come from a file someone else wrote.
  std::string line = "  " + context.palette().dim("▸") +
                     " workspace=" + context.errText(configuredWorkspaceLabel(resolved));
  if (!resolved.Project.empty()) line += "  project=" + context.errText(resolved.Project);
  std::vector<std::string> parts;
  for (config::Setting setting : {config::Setting::Workspace, config::Setting::Project}) {
    if (std::optional<config::Source> source = resolved.sourceOf(setting)) {
      parts.push_back(fmt::format("{} {}", config::keyOf(setting), config::sourceLabel(*source)));
    }
  }
  if (!parts.empty())
    line += "  " + context.palette().dim(fmt::format("({})", fmt::join(parts, ", ")));
  context.err() << line << '\n';
}

bool shouldValidateContext(const cli::Command& command) {
  // Listing across every workspace needs no configured workspace to exist.
  const cli::Flag* all = command.flag("all");
  // The kind is tested before `getBool`, so an "all" flag of another type is not read as a boolean
  // and the command's own context use decides.
  if (all != nullptr && all->kind == cli::FlagKind::Bool && command.getBool("all")) return false;
  return contextUseOf(command) == ContextUse::Validate;
}

std::string projectListHint(const std::vector<sdk::Project>& projects) {
  if (projects.empty()) return "";
  std::vector<std::string> slugs;
  for (const sdk::Project& p : projects) slugs.emplace_back(p.Slug);
  std::sort(slugs.begin(), slugs.end());
  return fmt::format("; available projects: {}", fmt::join(slugs, ", "));
}

Status validateProjectSelection(const std::string& workspaceLabel, const std::string& project,
                                const std::vector<sdk::Project>& projects, const Error* listError) {
  // A failure that arose here (no libcurl, no thread, a key too long to send) says nothing
  // about the workspace: it is reported as itself.
  if (listError != nullptr && listError->detail<LocalFailure>() != nullptr) return fail(*listError);
  if (listError != nullptr) {
    return fail(
        listError->wrapAs(fmt::format("configured workspace {} is not usable: {}",
                                      cli::text::quote(workspaceLabel), listError->message())));
  }
  if (project.empty()) return {};
  for (const sdk::Project& p : projects) {
    if (p.Slug == project) return {};
  }
  return fail(fmt::format("configured project {} was not found in workspace {}{}",
                          cli::text::quote(project), cli::text::quote(workspaceLabel),
                          projectListHint(projects)));
}

// `pending_` is declared after `workspace_`, so the workspace is set by the time the request uses
// it.
ContextCheck::ContextCheck(const Context& context, const sdk::Client& client)
    : workspace_(context.resolvedConfig.Workspace),
      label_(configuredWorkspaceLabel(context.resolvedConfig)),
      project_(context.resolvedConfig.Project),
      pending_(client.StartListProjects(workspace_)) {}

const Status& ContextCheck::verdict() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The first caller waits for the answer with the mutex held; others queue behind it and then
  // find `pending_` empty. From then on the verdict and the projects stay unchanged, which is why
  // references to them may be used after the lock is released.
  if (!pending_) return verdict_;
  Result<std::vector<sdk::Project>> listed = pending_->get();
  pending_.reset();
  if (!listed) {
    verdict_ = validateProjectSelection(label_, project_, {}, &listed.error());
  } else {
    // Validated before the list is moved away. The projects are kept even when the configured one
    // is not among them.
    verdict_ = validateProjectSelection(label_, project_, *listed, nullptr);
    projects_ = std::move(*listed);
  }
  return verdict_;
}

namespace {

// A request that may change something (a mutation, a command run in a container) waits for the
// check before it goes out; a read goes out at once, and its answer waits for the check. A
// failed check is the answer to both, as an error: nothing is thrown through the SDK.
class HeldTransport : public sys::Transport {
 public:
  HeldTransport(sys::TransportPtr base, std::shared_ptr<ContextCheck> check)
      : base_(std::move(base)), check_(std::move(check)) {}

  Result<sys::HTTPResponse> RoundTrip(sys::HTTPRequest request) override {
    // Going through `Start` keeps one set of waiting rules for both kinds of call.
    return Start(std::move(request)).wait();
  }

  sys::PendingResponse Start(sys::HTTPRequest request) override {
    if (!request.readsOnly()) {
      if (Status failed = refusal(*check_); !failed) {
        return sys::PendingResponse(Result<sys::HTTPResponse>(fail(failed.error())));
      }
      return base_->Start(std::move(request));
    }
    auto answer = std::make_shared<sys::PendingResponse>(base_->Start(std::move(request)));
    return sys::PendingResponse([answer, check = check_]() -> Result<sys::HTTPResponse> {
      if (Status failed = refusal(*check); !failed) return fail(failed.error());
      return answer->wait();
    });
  }

 private:
  // The check's failure as a request's answer, or success once it has passed.
  static Status refusal(ContextCheck& check) {
    const Status& verdict = check.verdict();
    if (verdict) return {};
    return fail(Error::withDetail(verdict.error().message(), ContextCheckFailed{verdict.error()}));
  }

 private:
  sys::TransportPtr base_;
  std::shared_ptr<ContextCheck> check_;
};

}  // namespace

void ContextGate::pass() const {
  if (passed_.load(std::memory_order_acquire)) return;
  orFatal(check_->verdict());
  passed_.store(true, std::memory_order_release);
}

sys::TransportPtr ContextGate::hold(sys::TransportPtr base) const {
  return std::make_shared<HeldTransport>(std::move(base), check_);
}

const std::vector<sdk::Project>* ContextCheck::projects() {
  // Called before locking: `verdict` takes the same mutex, which is not recursive. It also fills
  // `projects_`.
  verdict();
  std::lock_guard<std::mutex> lock(mutex_);
  return projects_ ? &*projects_ : nullptr;
}

}  // namespace orvex::cmd
