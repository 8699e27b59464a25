// The run context: everything a command reads, writes and calls through during one run of a
// command line. `Execute` builds it from the process (standard streams, the system's
// environment, clock and network); tests build their own and run commands in-process.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "config/config.h"
#include "sys/clock.h"
#include "sys/http.h"
#include "term/forms.h"

namespace orvex::sdk {
class Client;
}  // namespace orvex::sdk

namespace orvex::cmd {

struct Context : cli::RunContext {
  Context(std::istream& in, std::ostream& out, std::ostream& err)
      : cli::RunContext(out, err), in(in) {}

  // The context a handler receives from the command tree.
  static Context& of(cli::RunContext& context) { return dynamic_cast<Context&>(context); }

  std::istream& in;
  bool inIsTerminal = false;
  bool outIsTerminal = false;
  // Where interactive forms read keys and draw.
  term::FormIO forms;

  // Set by the pre-run hook from the root flags before any handler runs, read-only after.
  config::Resolved resolvedConfig;
  bool jsonOutput = false;

  // Where configuration files and variables are looked up.
  const config::Environment* environment = &config::systemEnvironment();
  // The bottom of every platform request's transport chain; null: the process-wide HTTP
  // transport.
  sys::TransportPtr transport;
  const sys::Clock* clock = &sys::systemClock();

  // The exit status of a run whose handler returns: 0, or what a handler passes on (exec ends
  // with the remote command's code). Failures end with 1 whatever it holds.
  int exitStatus = 0;

  // Text from outside (the platform, other people, files) as it may be written to `out` or
  // `err`: control characters made visible on a terminal, byte-exact otherwise.
  std::string outText(std::string_view text) const;
  std::string errText(std::string_view text) const;

  // An authenticated platform client from resolvedConfig; fails the run with "Not
  // authenticated. Run: orvex login" when no API key is configured, and before any request
  // when the API address comes from the local file but the key does not.
  sdk::Client newClient() const;
  // The transport for requests that are not platform calls (OAuth, releases).
  sys::TransportPtr httpTransport() const;
};

}  // namespace orvex::cmd
