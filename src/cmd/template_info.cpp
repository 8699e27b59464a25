// `orvex template info`: one catalogue template in full, with example deploy commands.
#include <fmt/format.h>

#include "cmd/fatal.h"
#include "cmd/root.h"
#include "cmd/templates.h"
#include "sdk/client.h"
#include "sdk/records/templates.h"
#include "term/print.h"
#include "term/style.h"
#include "term/width.h"

namespace orvex::cmd {
namespace {

// Looks up one template by its slug and shows it either as a JSON document or as a detail view for
// reading. The command built at the end hands its single argument to the run function, which
// fetches the template before it chooses the form. The readable form collects header fields,
// variables and services in one detail object, prints that whole, then adds one or two deploy
// commands to copy.
constexpr std::size_t kKeyColumn = 18;

// "  <key in a field of 18> <rest>", the field counted as the detail view's fields are
// (padChars): a styled key with colour on takes no padding.
std::string column(const std::string& key, const std::string& rest) {
  return "  " + term::padChars(key, kKeyColumn) + " " + rest;
}

// Joins the raw record text; the caller cleans and dims the result as one piece. A required
// variable of type "string" named "Database" gives "string, required — Database"; an optional one
// without a name gives just "string".
std::string variableSummary(const sdk::TemplateVariable& v) {
  std::string text = v.Type.str();
  if (v.Required) text += ", required";
  if (!v.Name.empty()) text += " — " + v.Name.str();
  return text;
}

void runTemplateInfo(Context& ctx, const std::string& slug) {
  sdk::Client client = ctx.newClient();
  sdk::Template t = findTemplate(client, slug);
  if (ctx.jsonOutput) {
    printJSON(ctx, t);
    return;
  }
  // Applied to the template's text before the palette styles it, so the colour codes added
  // afterwards do not pass through outText.
  auto shown = [&](std::string_view text) { return ctx.outText(text); };
  term::Detail detail = term::newDetail(ctx.palette(), shown(t.Name));
  detail.kv("Slug", shown(t.Slug))
      .kv("Description", shown(t.Description))
      .kv("Tags", shown(joinedTags(t.Tags)));
  if (!t.Variables.empty()) {
    detail.section("Variables");
    for (const sdk::TemplateVariable& v : t.Variables) {
      detail.line(
          column(ctx.palette().accent(shown(v.Key)), ctx.palette().dim(shown(variableSummary(v)))));
      // The empty key still fills its field, so the default starts after 2 + 18 + 1 = 21 blanks.
      if (!v.DefaultValue.empty()) detail.line(column("", "default: " + shown(v.DefaultValue)));
    }
  }
  if (!t.Services.empty()) {
    detail.section("Services");
    for (const sdk::TemplateService& s : t.Services) {
      detail.line(
          column(ctx.palette().accent(shown(s.Key)),
                 fmt::format("{}  {}  {} vCPU", shown(s.Image), ctx.palette().dim(shown(s.Memory)),
                             ctx.palette().dim(shown(s.VCPUs)))));
    }
  }
  ctx.out() << '\n' << detail.String() << "\n\n";
  // Uses the slug as typed: "redis" suggests the instance name "myredis".
  ctx.out() << ctx.palette().dim(
                   fmt::format("  orvex template deploy {} --name my{}", shown(slug), shown(slug)))
            << '\n';
  // Only the first variable serves as the example, required or not; without a default its value
  // reads "value".
  if (!t.Variables.empty()) {
    const sdk::TemplateVariable& first = t.Variables.front();
    std::string example = first.DefaultValue.empty() ? "value" : first.DefaultValue.str();
    ctx.out() << ctx.palette().dim(fmt::format("  orvex template deploy {} --name my{} --var {}={}",
                                               shown(slug), shown(slug), shown(first.Key),
                                               shown(example)))
              << '\n';
  }
  ctx.out() << '\n';
}

}  // namespace

std::unique_ptr<Command> newTemplateInfoCommand() {
  auto command = std::make_unique<Command>(ContextUse::Hint);
  command->use = "info <slug>";
  command->shortDescription = "View template details and variables";
  command->longDescription =
      "Shows full details for a template including variables, services, and example deploy "
      "commands.";
  command->examples = "orvex template info postgres\norvex template info redis";
  // The handler reads args[0] unchecked and relies on this count.
  command->args = exactArgs(1);
  command->run = handler(
      [](Context& ctx, const cli::Command&, const Args& args) { runTemplateInfo(ctx, args[0]); });
  return command;
}

}  // namespace orvex::cmd
