// The deployment wait: polls a service until it is up or has failed, with its progress on
// standard error.
#include "cmd/deploy_wait.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include <fmt/format.h>

#include "cli/text.h"
#include "cmd/services.h"
#include "sys/interrupt.h"
#include "term/print.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool succeeded(const std::string& lowerStatus) {
  return lowerStatus == "active" || lowerStatus == "running";
}

bool failed(const std::string& lowerStatus) {
  return lowerStatus == "failed" || lowerStatus == "crashed" || lowerStatus == "error";
}

std::string deploymentFailure(const std::string& name, const sdk::Service& service) {
  std::string text =
      fmt::format("service {} deployment {}", cli::text::quote(name), service.Status);
  if (!service.ErrorMessage.empty()) text += ": " + service.ErrorMessage.str();
  return text + fmt::format(". Run: orvex logs {} --build", name);
}

std::string timeoutFailure(const std::string& name, const std::string& lastResult) {
  if (lastResult.empty()) {
    return fmt::format("timed out waiting for service {} to become active. Run: orvex status {}",
                       cli::text::quote(name), name);
  }
  return fmt::format(
      "timed out waiting for service {} to become active (last result: {}). Run: orvex status {}",
      cli::text::quote(name), lastResult, name);
}

// While the wait runs, Ctrl-C ends the program at once; this says what that leaves behind.
class InterruptNote {
 public:
  InterruptNote(const Context& ctx, const std::string& name, bool afterLiveLine)
      : set_(!ctx.jsonOutput) {
    if (set_) {
      sys::setInterruptNote(fmt::format(
          "{}  Stopped waiting; the deployment goes on on the platform. Run: orvex status {}",
          afterLiveLine ? "\n" : "", ctx.errLine(name)));
    }
  }
  ~InterruptNote() {
    if (set_) sys::setInterruptNote("");
  }
  InterruptNote(const InterruptNote&) = delete;
  InterruptNote& operator=(const InterruptNote&) = delete;

 private:
  bool set_;
};

// "42s", "3m05s".
std::string elapsedText(std::chrono::seconds elapsed) {
  auto total = elapsed.count();
  if (total < 60) return fmt::format("{}s", total);
  return fmt::format("{}m{:02}s", total / 60, total % 60);
}

// The wait's progress on standard error: one line per status change. On a terminal that can
// move the cursor the current status line stays open and shows the time waited so far,
// redrawn in place while the wait pauses, so a long build shows it is still being watched; it
// ends with a line feed when something else is printed or the wait ends.
class WaitProgress {
 public:
  explicit WaitProgress(const Context& ctx)
      : ctx_(ctx),
        live_(ctx.errIsTerminal && !ctx.dumbTerminal && !ctx.jsonOutput),
        start_(ctx.clock->now()) {}
  ~WaitProgress() { endLine(); }
  WaitProgress(const WaitProgress&) = delete;
  WaitProgress& operator=(const WaitProgress&) = delete;

  bool live() const { return live_; }

  void line(const std::string& text) {
    if (ctx_.jsonOutput) return;
    endLine();
    if (!live_) {
      ctx_.err() << text << '\n';
      return;
    }
    open_ = text;
    ctx_.err() << text;
    ctx_.err().flush();
  }
  // A line that is not kept alive (a lookup failure).
  void closedLine(const std::string& text) {
    if (ctx_.jsonOutput) return;
    endLine();
    ctx_.err() << text << '\n';
  }

  // Waits `pause`, redrawing an open line about once a second.
  void pause(std::chrono::milliseconds pause) {
    if (open_.empty()) {
      ctx_.clock->sleep(pause);
      return;
    }
    while (pause.count() > 0) {
      std::chrono::milliseconds step = std::min<std::chrono::milliseconds>(pause, kTick);
      ctx_.clock->sleep(step);
      pause -= step;
      auto waited = std::chrono::duration_cast<std::chrono::seconds>(ctx_.clock->now() - start_);
      ctx_.err() << '\r' << open_ << "  " << ctx_.palette().dim(elapsedText(waited)) << "\x1b[K";
      ctx_.err().flush();
    }
  }

 private:
  static constexpr std::chrono::seconds kTick{1};

  void endLine() {
    if (open_.empty()) return;
    ctx_.err() << '\n';
    ctx_.err().flush();
    open_.clear();
  }

  const Context& ctx_;
  bool live_;
  std::chrono::system_clock::time_point start_;
  std::string open_;  // the status line left open on the terminal, without its time
};

}  // namespace

Result<sdk::Service> waitForServiceActive(const Context& ctx, const sdk::Client& client,
                                          const std::string& name) {
  WaitProgress progress(ctx);
  InterruptNote note(ctx, name, progress.live());
  const auto deadline = ctx.clock->now() + kWaitLimit;
  // The last value that made a progress line, and the last status or error seen (for the
  // time-out message).
  std::string lastPrinted;
  std::string lastResult;
  for (;;) {
    Result<std::optional<sdk::Service>> found = findServiceWithClientE(ctx, client, name);
    if (!found) {
      // A platform failure text ends with a line feed; the progress line and the time-out
      // message bring their own ends.
      std::string text = found.error().message();
      while (!text.empty() && text.back() == '\n') text.pop_back();
      if (text != lastPrinted) {
        progress.closedLine("  " + ctx.palette().dim("status") + ' ' +
                            ctx.palette().error("error") + "  " +
                            ctx.palette().dim(ctx.errText(text)));
      }
      lastPrinted = text;
      lastResult = text;
    } else if (found->has_value()) {
      const sdk::Service& service = **found;
      std::string status = lowerCase(service.Status.str());
      lastResult = service.Status;
      if (status != lastPrinted) {
        progress.line("  " + ctx.palette().dim("status") + ' ' +
                      term::renderStatus(ctx.palette(), ctx.errLine(service.Status)));
        lastPrinted = status;
      }
      if (succeeded(status)) return service;
      if (failed(status)) return fail(deploymentFailure(name, service));
    }
    if (ctx.clock->now() > deadline) return fail(timeoutFailure(name, lastResult));
    progress.pause(kWaitPollPause);
  }
}

}  // namespace orvex::cmd
