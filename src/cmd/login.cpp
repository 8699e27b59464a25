#include "cmd/login.h"

#include <string>
#include <vector>

#include "auth/oauth.h"
#include "build_settings.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "config/config.h"
#include "term/forms.h"
#include "term/print.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

std::string keyPrefixHint() {
  return std::string(settings::kKeyPrefixLive) + " or " + settings::kKeyPrefixTest;
}

// The client checks only the start shared by the live and the test prefix; whether a key is
// valid is the platform's to say.
bool hasKeyStart(const std::string& key) {
  const std::string shared = settings::kKeyPrefixShared;
  return key.size() >= shared.size() && key.compare(0, shared.size(), shared) == 0;
}

std::string oauthServerBase() {
  return resolvedConfig.OAuthURL.empty() ? settings::kDefaultOAuthURL : resolvedConfig.OAuthURL;
}

std::string webBaseURL() {
  return resolvedConfig.WebURL.empty() ? settings::kDefaultWebURL : resolvedConfig.WebURL;
}

// Asks for the key in a one-line input; ends the run when the form cannot run or is aborted.
std::string promptForKey(std::ostream& out, const term::FormIO& io) {
  out << "\n"
      << term::dimStyle("  Create an API key at: ")
      << term::accentStyle(webBaseURL() + "/account/api-keys") << "\n\n"
      << std::flush;
  term::TextInput input;
  input.title = "API key";
  input.placeholder = std::string(settings::kKeyPrefixLive) + "...";
  input.validate = [](const std::string& value) -> Status {
    if (value.size() > 2 && hasKeyStart(value)) return {};
    return fail("keys start with " + keyPrefixHint());
  };
  // The key is a secret: it is not echoed, neither while typed nor in the form's summary.
  input.mask = true;
  auto key = term::inputText(io, input);
  if (!key) fatal("Login cancelled");
  return *key;
}

void runLogin(cli::Command& command, const std::vector<std::string>&) {
  const bool global = command.getBool("global");
  std::string key = command.getText("api-key");
  std::ostream& out = command.out();

  if (!key.empty()) {
    if (!hasKeyStart(key)) fatal("Invalid API key — keys start with " + keyPrefixHint());
  } else {
    const term::FormIO io = term::FormIO::standard();
    auto method = term::selectOne(
        io, "How would you like to authenticate?",
        {{"Log in with browser (recommended)", "browser"}, {"Paste an API key", "apikey"}});
    if (!method) fatal("Login cancelled");
    if (*method == "apikey") {
      key = promptForKey(out, io);
    } else {
      auth::OAuthLoginOptions options;
      options.out = &out;
      auto token = auth::oauthBrowserLogin(oauthServerBase(), options);
      if (!token) fatal(token.error().message());
      key = *token;
    }
  }

  config::Config update;
  update.APIKey = key;
  update.APIURL = resolvedConfig.APIURL;
  update.OAuthURL = resolvedConfig.OAuthURL;
  update.WebURL = resolvedConfig.WebURL;
  Status saved = global ? config::SaveGlobal(update) : config::SaveLocal(update);
  if (!saved) fatal("Failed to save: " + saved.error().message());
  term::success(out,
                global ? "Logged in — saved to ~/.config/orvex/config"
                       : "Logged in — saved to .orvex (project-local)",
                jsonOutput);
}

}  // namespace

std::unique_ptr<cli::Command> newLoginCommand() {
  auto command = std::make_unique<cli::Command>();
  command->use = "login";
  command->shortDescription = "Authenticate with Orvex via browser OAuth or API key";
  command->longDescription = "Log in via browser (default) or provide an API key directly.";
  command->examples = std::string("# Browser login (opens browser, recommended)\n") +
                      "orvex login\n\n# API key directly\norvex login --api-key " +
                      settings::kKeyPrefixLive + "xxxxxxxx";
  command->args = cli::noArgs();
  command->run = runLogin;
  command->flags().addBool("global", 0, true, "Save globally (~/.config/orvex/config)");
  command->flags().addText("api-key", 0, "", "Authenticate with an API key directly");
  return command;
}

}  // namespace orvex::cmd
