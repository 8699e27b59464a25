#include "cmd/root.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <sstream>

#include <fmt/format.h>

#include "build_settings.h"
#include "cli/text.h"
#include "cmd/command.h"
#include "cmd/context_check.h"
#include "cmd/fatal.h"
#include "sdk/client.h"
#include "sys/executable.h"
#include "sys/interrupt.h"
#include "sys/json.h"
#include "sys/process_end.h"
#include "sys/terminal.h"
#include "term/forms.h"
#include "term/style.h"
#include "term/width.h"

namespace orvex::cmd {

namespace {

// The root's own value of a persistent flag. A command that declares a local flag of the
// same name takes it for itself, and then the root's stays empty.
std::string rootFlag(const cli::Command& command, std::string_view name) {
  const cli::Flag* flag = command.root().persistentFlags().lookup(name);
  if (flag == nullptr || flag->values.empty()) return "";
  return flag->values.back();
}

void preRun(cli::RunContext& runContext, cli::Command& command, const std::vector<std::string>&) {
  Context& context = Context::of(runContext);
  context.jsonOutput = rootFlag(command, "json") == "true";
  context.resolvedConfig = config::Resolve(
      {
          .APIKey = rootFlag(command, "api-key"),
          .Workspace = rootFlag(command, "workspace"),
          .Project = rootFlag(command, "project"),
          .APIURL = rootFlag(command, "api-url"),
          .OAuthURL = rootFlag(command, "oauth-url"),
          .WebURL = rootFlag(command, "web-url"),
      },
      *context.environment);
  // Configuration files that were ignored, each named once; their paths may hold anything.
  std::vector<std::string> printed;
  for (const std::string& warning : context.resolvedConfig.Warnings) {
    if (std::find(printed.begin(), printed.end(), warning) != printed.end()) continue;
    printed.push_back(warning);
    context.err() << "  " << context.palette().warn("Warning:") << ' ' << context.errText(warning)
                  << '\n';
  }

  if (contextUseOf(command) == ContextUse::Quiet) return;
  if (!context.jsonOutput) printConfigHints(context);
  if (!shouldValidateContext(command)) return;
  // The check's request goes out now and the command starts at once, its first reads going
  // out alongside; the gate holds what it shows or changes until the check has passed.
  auto check = std::make_shared<ContextCheck>(context, context.newClient());
  context.contextGate = std::make_shared<ContextGate>(std::move(check));
}

// How many times faster than real time the run's clock goes: the variable
// ORVEX_TEST_TIME_SCALE, a whole number from 2 to 10000, lets end-to-end tests run the
// deployment wait (its pauses and its limit) quickly. It is no user setting and no help text
// names it; any other value leaves the clock alone. Only builds with tests read it.
std::optional<std::int64_t> testTimeScale([[maybe_unused]] const config::Environment& env) {
#ifdef ORVEX_TEST_HOOKS
  std::string text = env.variable("ORVEX_TEST_TIME_SCALE");
  if (text.empty()) return std::nullopt;
  std::string_view digits(text);
  std::int64_t factor = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), factor);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (factor < 2 || factor > 10000) return std::nullopt;
  return factor;
#else
  return std::nullopt;
#endif
}

cli::ArgsRule countRule(int min, int max) {
  return [min, max](const cli::Command&, const std::vector<std::string>& args) {
    auto count = static_cast<int>(args.size());
    if (count >= min && count <= max) return cli::ArgsVerdict::ok();
    if (min == max) {
      return cli::ArgsVerdict::helpAndFail(
          fmt::format("accepts {} arg(s), received {}", min, count));
    }
    if (min == 0) {
      return cli::ArgsVerdict::helpAndFail(
          fmt::format("accepts at most {} arg(s), received {}", max, count));
    }
    return cli::ArgsVerdict::helpAndFail(
        fmt::format("accepts between {} and {} arg(s), received {}", min, max, count));
  };
}

}  // namespace

std::unique_ptr<cli::Command> newRootCommand() {
  auto root = std::make_unique<cli::Command>();
  root->use = "orvex";
  root->shortDescription =
      fmt::format("Deploy apps and services to the cloud in seconds ({})", settings::kWebDomain);
  root->persistentPreRun = preRun;
  root->manSections = [] {
    return std::vector<cli::ManSection>{
        {"ENVIRONMENT",
         "Settings from the environment override both configuration files; flags override them.",
         {{"ORVEX_API_KEY", "API key or access token."},
          {"ORVEX_WORKSPACE", "Workspace slug."},
          {"ORVEX_PROJECT", "Project slug."},
          {"ORVEX_API_URL", "GraphQL API address."},
          {"ORVEX_OAUTH_URL, ORVEX_MCP_URL",
           "OAuth server address (the second when the first is empty)."},
          {"ORVEX_WEB_URL", "Web app address."},
          {"ORVEX_RELEASE_URL",
           "Latest-release endpoint the update check asks (else the build's own)."},
          {"NO_COLOR, CLICOLOR, CLICOLOR_FORCE",
           "No colour when NO_COLOR is set or CLICOLOR=0; CLICOLOR_FORCE=1 forces it."},
          {"BROWSER", "The program that opens the browser for the login (else xdg-open)."},
          {"HTTPS_PROXY, NO_PROXY, SSL_CERT_FILE, SSL_CERT_DIR, CURL_CA_BUNDLE",
           "Proxy and certificate authorities for HTTPS requests."}}},
        {"FILES",
         "Both files are JSON objects with the keys api_key, workspace, project, api_url, "
         "oauth_url "
         "and web_url, written with permission 0600.",
         {{"~/.config/orvex/config", "The global configuration, written by config set and login."},
          {".orvex",
           "The project-local configuration, found in the working directory or the nearest parent; "
           "written by config set --local and login --global=false."}}},
        {"EXIT STATUS",
         "",
         {{"0", "Success, including a cancelled confirmation."},
          {"1",
           "Any failure: usage error, wrong argument count, platform or network error, a cancelled "
           "login."},
          {"130", "Interrupted with Ctrl-C."},
          {"129, 131, 143", "Ended by SIGHUP, SIGQUIT or SIGTERM."},
          {"other",
           "exec passes on the remote command's exit code (1 for a code outside 0 to 255)."}}},
    };
  };
  cli::FlagSet& flags = root->persistentFlags();
  flags.addBool("json", 0, false, "Output as JSON");
  flags.addText("api-key", 0, "", "API key (overrides config)");
  flags.addText("workspace", 'w', "", "Workspace slug (overrides config)");
  flags.addText("project", 0, "", "Project slug (overrides config)");
  flags.addText("api-url", 0, "", "GraphQL API URL (overrides config)");
  flags.addText("oauth-url", 0, "", "OAuth server URL (overrides config)");
  flags.addText("web-url", 0, "", "Orvex web app URL (overrides config)");
  return root;
}

namespace {

// Runs one command line on the built tree; what `run` does after building it.
int runTree(Context& context, cli::Command& root, const std::vector<std::string>& args) {
  cli::RunOptions options;
  options.version = context.version.shown();
  // The context gate comes off when the run ends, however it ends.
  struct Ungate {
    Context& context;
    ~Ungate() { context.contextGate.reset(); }
  };
  try {
    Ungate ungate{context};
    try {
      int status = cli::execute(root, args, options, context);
      // A command that showed and changed nothing still fails with a failed check.
      context.awaitContextCheck();
      return status == 0 ? context.exitStatus : status;
    } catch (const Failure&) {
      // A failed check is the one failure shown: whatever the command failed with gives way to
      // it, as if the command had waited for the check to start (see ContextGate).
      context.awaitContextCheck();
      throw;
    }
  } catch (const Failure& failure) {
    context.out().flush();  // what the command printed comes before its failure
    if (!failure.reported()) {
      printFailure(context.err(), context.palette(), failure.message(), context.jsonOutput,
                   context.errIsTerminal, context.executablePath, &failure.hintSource(),
                   failure.keyRefused());
    }
    return 1;
  }
}

}  // namespace

int run(Context& context, const std::vector<std::string>& args) {
  // Kept by the context, which `Execute` leaves for the kernel to take back with the tree.
  cli::Command& root = *context.keep(newRootCommand());
  registerCommands(root);
  return runTree(context, root, args);
}

void readTerminalFacts(Context& context) {
  auto variable = [&](const char* name) { return context.environment->variable(name); };
  term::ColorEnv colorEnv = term::readColorEnv(variable, context.outIsTerminal);
  context.colorLevel = term::decideColorLevel(colorEnv);
  // The usage-error block is the one text whose colour follows the stream it goes to.
  colorEnv.stdoutIsTerminal = context.errIsTerminal;
  context.errColorLevel = term::decideColorLevel(colorEnv);
  context.dumbTerminal = colorEnv.term.empty() || colorEnv.term == "dumb";
}

int Execute(int argc, char** argv, const BuildVersion& version) {
  Context context(term::StandardStreams{});
  context.environment = &config::systemEnvironment();
  context.version = version;
  context.inDescriptor = STDIN_FILENO;
  context.inIsTerminal = isatty(STDIN_FILENO) == 1;
  context.outIsTerminal = isatty(STDOUT_FILENO) == 1;
  context.errIsTerminal = isatty(STDERR_FILENO) == 1;
  context.executablePath = sys::executablePath();
  readTerminalFacts(context);
  sys::setInterruptCleanup(term::restoreTerminal);
  sys::installInterruptHandler();

  context.width = sys::terminalColumns(STDOUT_FILENO);
  term::FormIO forms = term::FormIO::standard();
  forms.palette = context.palette();
  context.setForms(forms);
  std::optional<sys::ScaledClock> fastClock;
  if (std::optional<std::int64_t> factor = testTimeScale(*context.environment)) {
    context.clock = &fastClock.emplace(sys::systemClock(), *factor);
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = 1;
  try {
    status = run(context, args);
  } catch (const std::exception& e) {
    // A fault of the program itself: still a failure with a message, never an abort.
    printFailure(context.err(), context.palette(), std::string("internal error: ") + e.what(),
                 context.jsonOutput, context.errIsTerminal, context.executablePath);
  }
  // The output is out once flushed; the records, the tree and this context are left for the
  // kernel to take back.
  return sys::endProcess(status);
}

cli::ArgsRule exactArgs(int n) {
  return countRule(n, n);
}
cli::ArgsRule maxArgs(int n) {
  return countRule(0, n);
}
cli::ArgsRule rangeArgs(int min, int max) {
  return countRule(min, max);
}

void printSubcommands(std::ostream& out, const term::Palette& palette,
                      const cli::Command& command) {
  out << '\n' << palette.bold("  Commands") << '\n';
  for (const auto& child : command.commands()) {
    if (child->hidden) continue;
    out << "    " << term::padRight(palette.accent(child->name()), 20) << ' '
        << palette.dim(child->shortDescription) << '\n';
  }
  if (!command.examples.empty()) {
    out << '\n' << palette.bold("  Examples") << '\n';
    std::istringstream lines(command.examples);
    for (std::string line; std::getline(lines, line);) {
      out << "    " << (line.rfind('#', 0) == 0 ? palette.dim(line) : line) << '\n';
    }
  }
  out << '\n'
      << palette.dim(fmt::format("  Use \"orvex {} <command> --help\" for more information.",
                                 command.name()))
      << "\n\n";
}

}  // namespace orvex::cmd
