// The run context: everything a command reads, writes and calls through during one run of a
// command line. `Execute` builds it from the process (standard streams, the system's
// environment, clock and network); tests build their own and run commands in-process.
#pragma once

#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "config/config.h"
#include "sys/clock.h"
#include "sys/http.h"
#include "sys/process.h"
#include "term/forms.h"
#include "term/streams.h"
#include "term/style.h"

namespace orvex::term {
class CellTexts;
}  // namespace orvex::term

namespace orvex::sdk {
class Client;
struct Scope;
}  // namespace orvex::sdk

namespace orvex::cmd {

class ContextGate;

// The program's version as the build recorded it.
struct BuildVersion {
  std::string release = "dev";  // release number without a leading v; "dev" in development builds
  std::string described{};      // a development build's `git describe`; empty when unknown
  // What --version shows: the release, or for a development build what it recorded.
  std::string shown() const;
};

// Where a command shows anything. While the context check is on its way (see ContextGate),
// nothing may be shown before it has passed, and the command is not to think about it: its
// streams and forms are only reachable through `out()`, `err()` and `forms()`, each of which
// returns once the check has passed and throws its failure when it did not (the first call
// waits, later ones go straight through). The command tree's own stream members are hidden
// behind them, so `ctx.out << …` does not compile. Keep the stream a call returns for the
// moment it is written to: taking it early (a printer object built before the command's first
// requests) would make those requests wait for the check instead of going out alongside it.
struct Context : cli::RunContext {
  Context(std::istream& in, std::ostream& out, std::ostream& err)
      : cli::RunContext(out, err), in(in) {}
  // The process's standard streams.
  explicit Context(term::StandardStreams streams)
      : cli::RunContext(streams), in(stdin, cli::RunContext::out) {}

  // The context a handler receives from the command tree.
  static Context& of(cli::RunContext& context) { return dynamic_cast<Context&>(context); }

  // The output and error streams, once the context check has passed (see above).
  std::ostream& out() const;
  std::ostream& err() const;
  // Where interactive forms read keys and draw, once the context check has passed.
  const term::FormIO& forms() const;
  void setForms(term::FormIO forms) { forms_ = forms; }

  term::Input in;
  // The descriptor `in` reads, for the browser login's paste prompt, which reads it directly
  // so that it can be stopped; -1: none.
  int inDescriptor = -1;
  bool inIsTerminal = false;
  bool outIsTerminal = false;

  // Set by the pre-run hook from the root flags before any handler runs, read-only after.
  config::Resolved resolvedConfig;
  bool jsonOutput = false;

  // Where configuration files and variables are looked up: the process's own in a real run,
  // set by `Execute`, the one place that reads it; a test's own otherwise. Nothing reads the
  // process's environment behind it.
  const config::Environment* environment = nullptr;
  // The bottom of every platform request's transport chain; null: the process-wide HTTP
  // transport.
  sys::TransportPtr transport;
  const sys::Clock* clock = &sys::systemClock();
  // Starts other programs: the update's package manager, the login's browser.
  const sys::ProcessRunner* processes = &sys::systemProcessRunner();

  BuildVersion version;
  // The running program's path: how it was installed decides how it is upgraded. Nothing
  // when unknown.
  std::optional<std::string> executablePath;
  // TERM is "dumb" or not set: a terminal that cannot move the cursor, where nothing is
  // redrawn in place (lines are printed one per change, as on a pipe).
  bool dumbTerminal = false;

  // Set by the pre-run hook when it has started the context check: what the command waits
  // for before it shows or changes anything (see ContextGate). Null when there is no check.
  std::shared_ptr<ContextGate> contextGate;
  // Returns once the context check has passed, at once when there is none; throws its
  // failure when it did not. `out()`, `err()` and `forms()` call it.
  void awaitContextCheck() const;

  // The exit status of a run whose handler returns: 0, or what a handler passes on (exec ends
  // with the remote command's code). Failures end with 1 whatever it holds.
  int exitStatus = 0;

  // Text from outside (the platform, other people, files) as it may be written to `out` or
  // `err`: control characters made visible on a terminal, byte-exact otherwise.
  std::string outText(std::string_view text) const;
  std::string errText(std::string_view text) const;
  // The same for a value shown on one line (a table cell, a name, a slug, a setting): on a
  // terminal a line break in it is written "\n" too.
  std::string outLine(std::string_view text) const;
  std::string errLine(std::string_view text) const;
  // As outLine, for a cell of a table (term::writeTable) without a copy of what stays as it
  // is: `text` itself when nothing in it changes (always on a pipe), otherwise the changed
  // text, held in `texts`.
  std::string_view outCell(std::string_view text, term::CellTexts& texts) const;

  // An authenticated platform client from resolvedConfig; fails the run with "Not
  // authenticated. Run: orvex login" when no API key is configured, and before any request
  // when the API address comes from the local file but the key does not.
  sdk::Client newClient() const;
  // The configured workspace and project.
  sdk::Scope scope() const;
  // The transport for requests that are not platform calls (OAuth, releases).
  sys::TransportPtr httpTransport() const;

  // Opens `url` in the browser ($BROWSER read from `environment`); failures are ignored.
  void openBrowser(const std::string& url) const;

  // Holds `value` as long as this context and returns it: for a command's large results (the
  // records of a listing). `Execute` ends the process without destroying its context, so what
  // is kept is never freed one piece at a time; a test's context frees it with itself.
  template <class T>
  T& keep(T value) {
    auto held = std::make_shared<T>(std::move(value));
    T& kept = *held;
    kept_.push_back(std::move(held));
    return kept;
  }

 private:
  term::FormIO forms_;
  std::vector<std::shared_ptr<void>> kept_;
  // Made at the first request without `transport`, which may come from several threads.
  mutable std::once_flag curlTransportMade_;
  mutable sys::TransportPtr curlTransport_;
};

}  // namespace orvex::cmd
