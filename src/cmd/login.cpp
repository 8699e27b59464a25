// `orvex login`: stores an API key, given as a flag, pasted at a prompt, or obtained as an
// access token through the browser login, in the global or the project-local config file.
#include "cmd/commands.h"

#include <string>
#include <vector>

#include "auth/oauth.h"
#include "build_settings.h"
#include "cmd/command.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "config/config.h"
#include "sys/credential.h"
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

// Whether `key` is worth saving: it starts as keys do and can be sent in a request header. The
// error's text says why not, after "Invalid API key — " or under the key prompt.
Status checkKey(const std::string& key) {
  if (!hasKeyStart(key)) return fail("keys start with " + keyPrefixHint());
  if (std::string problem = sys::credentialProblem(key); !problem.empty()) return fail(problem);
  return {};
}

std::string oauthServerBase(const config::Resolved& resolved) {
  return resolved.OAuthURL.empty() ? settings::kDefaultOAuthURL : resolved.OAuthURL;
}

std::string webBaseURL(const config::Resolved& resolved) {
  return resolved.WebURL.empty() ? settings::kDefaultWebURL : resolved.WebURL;
}

// Ends the run because a form did not give a value. Without a terminal to ask on, people are
// told how to log in without one (the JSON failure stays as it is).
[[noreturn]] void loginCancelled(const Context& ctx, term::FormError why) {
  if (why != term::FormError::NotATerminal || ctx.jsonOutput) fatal("Login cancelled");
  ctx.out().flush();
  printFailure(ctx.err(), ctx.palette(), "Login cancelled", false, ctx.errIsTerminal,
               ctx.executablePath);
  ctx.err() << "\n"
            << ctx.palette().warn("  Hint:")
            << " standard input is not a terminal, so the login cannot ask.\n"
            << "  Log in with: " << ctx.palette().bold("orvex login --api-key KEY") << ", or set "
            << ctx.palette().bold("ORVEX_API_KEY") << "\n"
            << std::flush;
  exitReported();
}

// Asks for the key in a one-line input; ends the run when the form cannot run or is aborted.
std::string promptForKey(const Context& ctx) {
  ctx.out() << "\n"
            << ctx.palette().dim("  Create an API key at: ")
            << ctx.palette().accent(ctx.outText(webBaseURL(ctx.resolvedConfig)) +
                                    "/account/api-keys")
            << "\n\n"
            << std::flush;
  term::TextInput input;
  input.title = "API key";
  input.placeholder = std::string(settings::kKeyPrefixLive) + "...";
  input.validate = checkKey;
  // The key is a secret: it is not echoed, neither while typed nor in the form's summary.
  input.mask = true;
  auto key = term::inputText(ctx.forms(), input);
  if (!key) loginCancelled(ctx, key.error());
  return *key;
}

struct LoginOptions {
  std::string apiKey;  // empty: ask
  bool global = true;
};

// The browser login: the OAuth server chosen receives the login and the token it issues is
// then sent to the API address. Neither may come from a project file unless the token goes
// into that file too.
std::string browserLogin(Context& ctx, const LoginOptions& opts) {
  const config::Source keySource = opts.global ? config::Source::Login : config::Source::Local;
  for (config::Setting url : {config::Setting::OAuthURL, config::Setting::APIURL}) {
    orFatal(config::checkKeyDestination(ctx.resolvedConfig, url, keySource));
  }
  auth::OAuthLoginOptions options;
  options.out = &ctx.out();
  options.palette = ctx.palette();
  options.transport = ctx.httpTransport();
  options.in = ctx.inDescriptor;
  options.openBrowser = [&ctx](const std::string& url) { ctx.openBrowser(url); };
  return orFatal(auth::oauthBrowserLogin(oauthServerBase(ctx.resolvedConfig), options));
}

void runLogin(Context& ctx, const LoginOptions& opts) {
  // A key given or pasted is sent nowhere by the login; the rule that keeps a project file from
  // choosing where it goes applies when a request carries it.
  std::string key = opts.apiKey;
  if (!key.empty()) {
    if (Status valid = checkKey(key); !valid) fatal("Invalid API key — " + valid.error().message());
  } else {
    auto method = term::selectOne(
        ctx.forms(), "How would you like to authenticate?",
        {{"Log in with browser (recommended)", "browser"}, {"Paste an API key", "apikey"}});
    if (!method) loginCancelled(ctx, method.error());
    key = *method == "apikey" ? promptForKey(ctx) : browserLogin(ctx, opts);
  }

  // The addresses in use are saved next to the key, except that nothing read from the project
  // file is copied into the global one: it belongs to that checkout, not to every directory.
  auto carried = [&](config::Setting setting, const std::string& value) {
    bool fromLocal = ctx.resolvedConfig.sourceOf(setting) == config::Source::Local;
    return opts.global && fromLocal ? std::string() : value;
  };
  config::Config update;
  update.APIKey = key;
  update.APIURL = carried(config::Setting::APIURL, ctx.resolvedConfig.APIURL);
  update.OAuthURL = carried(config::Setting::OAuthURL, ctx.resolvedConfig.OAuthURL);
  update.WebURL = carried(config::Setting::WebURL, ctx.resolvedConfig.WebURL);
  orFatal(opts.global ? config::SaveGlobal(update, *ctx.environment)
                      : config::SaveLocal(update, *ctx.environment),
          "Failed to save");
  if (ctx.jsonOutput) return;
  term::success(ctx.out(), ctx.palette(),
                opts.global ? "Logged in — saved to ~/.config/orvex/config"
                            : "Logged in — saved to .orvex (project-local)");
}

}  // namespace

std::unique_ptr<cli::Command> newLoginCommand() {
  auto command = std::make_unique<Command>(ContextUse::Quiet);
  command->use = "login";
  command->shortDescription = "Authenticate with Orvex via browser OAuth or API key";
  command->longDescription = "Log in via browser (default) or provide an API key directly.";
  command->examples = std::string("# Browser login (opens browser, recommended)\n") +
                      "orvex login\n\n# API key directly\norvex login --api-key " +
                      settings::kKeyPrefixLive + "xxxxxxxx";
  command->args = cli::noArgs();
  command->flags().addBool("global", 0, true, "Save globally (~/.config/orvex/config)");
  command->flags().addText("api-key", 0, "", "Authenticate with an API key directly");
  command->run = handler([](Context& ctx, const cli::Command& c, const Args&) {
    runLogin(ctx, {.apiKey = c.getText("api-key"), .global = c.getBool("global")});
  });
  return command;
}

}  // namespace orvex::cmd
