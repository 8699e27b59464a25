/*
 * Gives commands their output, their platform client and their network transport. The out() and
 * err() streams and forms() first wait for the context check, when there is one. newClient() tests
 * the key, then whether it may go to the configured address, and only then builds a client on
 * httpTransport(). The gate is looked up at that moment, so one installed later does not hold back
 * a client already made.
 */
#include "cmd/context.h"

#include "cmd/client_header_transport.h"
#include "cmd/context_check.h"
#include "cmd/fatal.h"
#include "sdk/client.h"
#include "sys/browser.h"
#include "sys/credential.h"
#include "term/layout.h"
#include "term/visible.h"
#include "term/width.h"

namespace orvex::cmd {

std::string BuildVersion::shown() const {
  if (release != "dev") return release;
  return described.empty() ? "unknown (built from source)" : described;
}

std::string Context::outText(std::string_view text) const {
  return term::forStream(text, outIsTerminal);
}

std::string Context::errText(std::string_view text) const {
  return term::forStream(text, errIsTerminal);
}

std::string Context::outLine(std::string_view text) const {
  return term::lineForStream(text, outIsTerminal);
}

std::string Context::errLine(std::string_view text) const {
  return term::lineForStream(text, errIsTerminal);
}

std::string_view Context::outCell(std::string_view text, term::CellTexts& texts) const {
  // Plain printable ASCII takes this path without a copy: for "api" the prefix length is 3, the
  // whole text. The result then points at the caller's text, which must outlive it.
  if (!outIsTerminal || term::printableASCIIPrefix(text) == text.size()) return text;
  std::string shown = term::visibleLine(text);
  // Text beyond ASCII may still come back unchanged, and then the copy is dropped. Changed text
  // moves into `texts`, since a view of the local `shown` would dangle after the return.
  return shown == text ? text : texts.hold(std::move(shown));
}

sdk::Client Context::newClient() const {
  if (resolvedConfig.APIKey.empty()) fatal("Not authenticated. Run: orvex login");
  // Said here rather than by the transport, which would name a header and not the key.
  if (std::string problem = sys::credentialProblem(resolvedConfig.APIKey); !problem.empty()) {
    std::optional<config::Source> source = resolvedConfig.sourceOf(config::Setting::APIKey);
    fatal("The API key from " + std::string(source ? config::sourceName(*source) : "nowhere") +
          " cannot be used: " + problem);
  }
  // Stops before any request when a project file chose the address but not the key.
  orFatal(config::checkKeyDestination(resolvedConfig, config::Setting::APIURL,
                                      resolvedConfig.sourceOf(config::Setting::APIKey)));
  return sdk::NewClient({.apiKey = resolvedConfig.APIKey,
                         .endpoint = resolvedConfig.APIURL,
                         .transport = api::newClientHeaderTransport(
                             contextGate ? contextGate->hold(httpTransport()) : httpTransport())});
}

void Context::awaitContextCheck() const {
  if (contextGate) contextGate->pass();
}

std::ostream& Context::out() const {
  awaitContextCheck();
  // The qualified name is needed because plain `out` means this method here.
  return cli::RunContext::out.stream();
}

std::ostream& Context::err() const {
  awaitContextCheck();
  return cli::RunContext::err.stream();
}

const term::FormIO& Context::forms() const {
  awaitContextCheck();
  return forms_;
}

sdk::Scope Context::scope() const {
  return {.workspace = resolvedConfig.Workspace, .project = resolvedConfig.Project};
}

sys::TransportPtr Context::httpTransport() const {
  if (transport != nullptr) return transport;
  // Reads the certificate variables at the first call, so `environment` must be set by then; later
  // calls share the transport made here. If making it throws, call_once lets the next call try
  // again.
  std::call_once(curlTransportMade_, [this] {
    curlTransport_ = sys::NewCurlTransport(sys::CertificateSettingsFrom(
        [this](const char* name) { return environment->variable(name); }));
  });
  return curlTransport_;
}

void Context::openBrowser(const std::string& url) const {
  sys::openBrowser(
      url, [this](const char* name) { return environment->variable(name); }, *processes);
}

}  // namespace orvex::cmd
