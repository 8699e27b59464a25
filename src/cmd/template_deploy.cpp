// `orvex template deploy`: one instance of a catalogue template, its variables taken from
// --var and, for required ones still missing, from prompts; then what the platform created.
#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cmd/fatal.h"
#include "cmd/root.h"
#include "cmd/sent_values.h"
#include "cmd/templates.h"
#include "config/config.h"
#include "sdk/client.h"
#include "sdk/records/templates.h"
#include "term/forms.h"
#include "term/print.h"
#include "term/prompt.h"
#include "term/style.h"
#include "term/text.h"
#include "term/width.h"

namespace orvex::cmd {
namespace {

struct TemplateDeployOptions {
  std::string slug;
  std::string name;
  std::string region;
  std::vector<std::string> vars;  // KEY=VALUE, in the order given
};

void failWithoutName(Context& ctx, const std::string& slug) {
  ctx.err() << "Error: --name is required\n"
            << "Usage: orvex template deploy " << ctx.errText(slug)
            << " --name <instance-name> [--region REGION] [--var KEY=VALUE ...]\n"
            << "\n"
            << "Run \"orvex template info " << ctx.errText(slug)
            << "\" to see available variables.\n";
  exitReported();
}

bool isSecret(const sdk::TemplateVariable& v) {
  return v.Sensitive || v.Type == "password";
}

// Asks for each required variable that --var left without a value. In JSON mode the prompts go
// to standard error, so standard output holds only the result document. A secret is read
// without echo from a terminal; a pipe is read as it is, and no line end follows its prompts.
void promptForMissing(Context& ctx, const sdk::Template& t,
                      std::map<std::string, std::string>& values) {
  std::ostream& prompts = ctx.jsonOutput ? ctx.err() : ctx.out();
  auto shown = [&](std::string_view text) {
    return ctx.jsonOutput ? ctx.errLine(text) : ctx.outLine(text);
  };
  for (const sdk::TemplateVariable& v : t.Variables) {
    if (!v.Required || values.count(v.Key.str()) != 0) continue;
    const sys::InlineString& label = v.Name.empty() ? v.Key : v.Name;
    std::string prompt = "  " + shown(label);
    if (!v.Description.empty()) prompt += " (" + shown(v.Description) + ")";
    if (!v.DefaultValue.empty()) prompt += " [" + shown(v.DefaultValue) + "]";
    bool hidden = isSecret(v) && ctx.inIsTerminal;
    bool ended = false;
    std::string answer;
    {
      // Off before the question shows, so nothing typed at once is echoed.
      std::optional<term::EchoOff> echoOff;
      if (hidden) echoOff.emplace(ctx.forms().in);
      prompts << prompt << ": " << std::flush;
      answer = config::trimUnicodeSpace(readAnswerLine(ctx.in, ended));
    }
    // A terminal echoes the line end of a visible answer, but not of one read without echo
    // nor of an input ended without one; those need it here. From a pipe nothing is echoed and
    // the prompts follow each other on one line.
    if (ctx.inIsTerminal && (hidden || !ended)) prompts << '\n' << std::flush;

    if (answer.empty()) answer = v.DefaultValue.str();
    if (!answer.empty()) values[v.Key.str()] = answer;
  }
}

sdk::TemplateDeployInput newTemplateDeployInput(const std::string& slug, const std::string& name,
                                                const std::string& region,
                                                std::vector<sdk::TemplateVariableValue> variables,
                                                const config::Resolved& resolved) {
  sdk::TemplateDeployInput input;
  input.Template = slug;
  input.Name = name;
  input.WorkspaceSlug = resolved.Workspace;
  input.Project = resolved.Project;
  if (!region.empty()) input.Regions = {region};
  input.Variables = std::move(variables);
  return input;
}

void printDeployed(Context& ctx, const TemplateDeployOptions& opts,
                   const sdk::TemplateDeployResult& result) {
  auto shown = [&](std::string_view text) { return ctx.outLine(text); };
  ctx.out() << '\n';
  term::success(ctx.out(), ctx.palette(),
                fmt::format("Template {} deployed: {}", ctx.palette().bold(shown(opts.slug)),
                            ctx.palette().bold(shown(opts.name))));
  if (!result.Services.empty()) {
    std::vector<std::vector<std::string>> rows;
    for (const sdk::TemplateDeployedService& s : result.Services) {
      std::string endpoint = ctx.palette().dim("—");
      for (const sdk::TemplateServiceEndpoint& e : s.Endpoints) {
        if (!e.PublicEndpoint.empty()) {
          endpoint = ctx.palette().accent(shown(e.PublicEndpoint));
          break;
        }
      }
      rows.push_back({shown(s.Name), term::renderStatus(ctx.palette(), shown(s.Status)), endpoint});
    }
    ctx.out() << '\n'
              << term::styledTable(ctx.palette(), {"SERVICE", "STATUS", "ENDPOINT"}, rows) << '\n';
  }
  if (!result.Outputs.empty()) {
    ctx.out() << '\n' << ctx.palette().bold("  Outputs") << '\n';
    for (const sdk::TemplateDeployedOutput& o : result.Outputs) {
      ctx.out() << "  " << term::padChars(ctx.palette().dim(shown(o.Label)), 20) << ' '
                << shown(o.Value) << '\n';
    }
  }
  if (!result.Services.empty()) {
    std::string first = shown(result.Services.front().Name);
    ctx.out() << '\n'
              << ctx.palette().dim(fmt::format(
                     "  orvex service {}                     Check status and endpoints", first))
              << '\n'
              << ctx.palette().dim(
                     fmt::format("  orvex service {} --runtime-logs 20   View logs", first))
              << '\n';
  }
  ctx.out() << '\n';
}

void runTemplateDeploy(Context& ctx, const TemplateDeployOptions& opts) {
  if (opts.name.empty()) failWithoutName(ctx, opts.slug);
  std::map<std::string, std::string> values = orFatal(parseTemplateVars(opts.vars));
  sdk::Client client = ctx.newClient();
  sdk::Template t = findTemplate(client, opts.slug);
  promptForMissing(ctx, t, values);

  std::vector<sdk::TemplateVariableValue> variables;
  std::vector<std::string> secrets;
  for (const auto& entry : values) {
    // A named reference, not a structured binding: clang 14 cannot capture those.
    const auto& key = entry.first;
    variables.push_back({key, entry.second});
    auto known = std::find_if(t.Variables.begin(), t.Variables.end(),
                              [&](const sdk::TemplateVariable& v) { return v.Key == key; });
    if (known != t.Variables.end() && isSecret(*known)) secrets.push_back(entry.second);
  }
  // The platform's failure may echo the request: secret values stay out of what is shown.
  Result<sdk::TemplateDeployResult> deployed = client.DeployTemplate(newTemplateDeployInput(
      opts.slug, opts.name, opts.region, std::move(variables), ctx.resolvedConfig));
  if (!deployed) fatalWithout(deployed.error(), secrets);
  const sdk::TemplateDeployResult& result = *deployed;
  if (ctx.jsonOutput) {
    printJSON(ctx, result);
    return;
  }
  printDeployed(ctx, opts, result);
}

}  // namespace

Result<std::map<std::string, std::string>> parseTemplateVars(const std::vector<std::string>& vars) {
  std::map<std::string, std::string> values;
  for (std::size_t i = 0; i < vars.size(); ++i) {
    std::size_t eq = vars[i].find('=');
    if (eq == std::string::npos) {
      return fail(fmt::format("Invalid --var (occurrence {} of {}): expected KEY=VALUE", i + 1,
                              vars.size()));
    }
    values[vars[i].substr(0, eq)] = vars[i].substr(eq + 1);
  }
  return values;
}

std::string readAnswerLine(std::istream& in, bool& ended) {
  std::string line;
  ended = false;
  for (int c; (c = in.get()) != std::istream::traits_type::eof();) {
    if (c == '\n') {
      ended = true;
      break;
    }
    if (line.size() == term::kMaxAnswerLine) {
      // What was read answers, without a character cut in two.
      line += static_cast<char>(c);
      line.erase(characterStart(line, term::kMaxAnswerLine));
      // The rest of the line is no answer to the next question.
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      ended = !in.eof();
      break;
    }
    line += static_cast<char>(c);
  }
  in.clear();  // the end of input ends this answer only
  return line;
}

std::unique_ptr<Command> newTemplateDeployCommand() {
  auto command = std::make_unique<Command>(ContextUse::Validate);
  command->use = "deploy <slug>";
  command->shortDescription = "Deploy a template";
  command->longDescription =
      "Deploys a template (e.g. postgresql, redis) creating all services\n"
      "and returning connection credentials.\n"
      "\n"
      "Use \"orvex template info <slug>\" to preview required variables before deploying.";
  command->examples =
      "# Preview template variables\n"
      "orvex template info postgres\n"
      "\n"
      "# Deploy PostgreSQL\n"
      "orvex template deploy postgres --name mydb\n"
      "\n"
      "# Deploy with variables\n"
      "orvex template deploy postgres --name mydb --var database_name=myapp --var storage_gi=20\n"
      "\n"
      "# Deploy to another region\n"
      "orvex template deploy postgres --name mydb --region us-east-1";
  command->args = exactArgs(1);
  cli::FlagSet& flags = command->flags();
  flags.addText("name", 0, "", "Instance name (required)");
  flags.addText("region", 0, "", "Deploy region (defaults to the platform default)");
  flags.addTextList("var", 0, "Template variable as KEY=VALUE (repeatable)");
  command->run = handler([](Context& ctx, const cli::Command& c, const Args& args) {
    runTemplateDeploy(ctx, {.slug = args[0],
                            .name = c.getText("name"),
                            .region = c.getText("region"),
                            .vars = c.getTextList("var")});
  });
  return command;
}

}  // namespace orvex::cmd
