// `orvex template`: the platform's template catalogue, searched by the platform.
#include "cmd/templates.h"

#include <fmt/format.h>

#include "cli/text.h"
#include "cmd/commands.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "sdk/client.h"
#include "sdk/records/templates.h"
#include "term/layout.h"
#include "term/print.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

// Counted in bytes, as truncate measures: a description of 50 bytes is shown whole, one of 51
// keeps at most its first 49 before the "…".
constexpr std::size_t kDescriptionWidth = 50;

void runTemplateList(Context& ctx, const std::string& search) {
  sdk::Client client = ctx.newClient();
  std::vector<sdk::Template> templates = orFatal(client.ListTemplates(search));
  // Tested before the empty case, so that a search without matches still gives a script JSON
  // instead of the sentence meant for people.
  if (ctx.jsonOutput) {
    printJSON(ctx, templates);
    return;
  }
  if (templates.empty()) {
    ctx.out() << ctx.palette().dim("  No templates found") << '\n';
    return;
  }
  std::vector<std::vector<std::string>> rows;
  for (const sdk::Template& t : templates) {
    // The description is cut before outLine sees it, so the limit applies to the catalogue's own
    // text and not to what outLine makes of it.
    rows.push_back({ctx.outLine(t.Slug), ctx.outLine(t.Name),
                    ctx.outLine(truncate(t.Description, kDescriptionWidth)),
                    ctx.outLine(joinedTags(t.Tags))});
  }
  ctx.out() << '\n'
            << ctx.palette().dim("  Deploy pre-configured stacks with a single command.") << "\n\n"
            << term::styledTable(ctx.palette(), {"SLUG", "NAME", "DESCRIPTION", "TAGS"}, rows)
            << '\n';
  term::tableFooter(ctx.out(), ctx.palette(), static_cast<std::int64_t>(templates.size()),
                    "template");
  ctx.out() << '\n'
            << ctx.palette().dim(
                   "  orvex template info <slug>        View template details and variables")
            << '\n'
            << ctx.palette().dim("  orvex template deploy <slug>      Deploy a template") << "\n\n";
}

}  // namespace

// In "a€b" the € takes bytes 1 to 3: asked about byte 3, the loop steps back over two continuation
// bytes and returns 1. The test against size() comes before the read, so an `at` at the end is
// returned without touching text[at].
std::size_t characterStart(std::string_view text, std::size_t at) {
  // Continuation bytes are 10xxxxxx; a character has at most three of them, so malformed text
  // loses no more than that.
  for (int i = 0;
       i < 3 && at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
       ++i)
    --at;
  return at;
}

std::string truncate(std::string_view text, std::size_t width) {
  if (text.size() <= width) return std::string(text);
  // One place is given up for the "…". With width 50 the cut starts at 49, and if that byte is the
  // second half of an "é" begun at 48, it moves to 48. Width 0 is handled apart because 0 - 1
  // would wrap to a huge unsigned number; the result is then just "…".
  std::size_t cut = characterStart(text, width == 0 ? 0 : width - 1);
  return std::string(text.substr(0, cut)) + "…";
}

std::string joinedTags(const std::vector<std::string>& tags) {
  std::string text;
  for (const std::string& tag : tags) {
    // Looks at the text so far, not at the position, so leading empty tags bring no separator:
    // {"", "db"} gives "db".
    if (!text.empty()) text += ", ";
    text += tag;
  }
  return text;
}

sdk::Template findTemplate(const sdk::Client& client, const std::string& slug) {
  std::vector<sdk::Template> templates = orFatal(client.ListTemplates(""));
  for (sdk::Template& t : templates) {
    // The vector is local and about to go, so the match is moved out; this needs the loop variable
    // to be non-const. Should a slug occur twice, the first one wins.
    if (t.Slug == slug) return std::move(t);
  }
  // No return follows, so this function relies on fatal not coming back.
  fatal(fmt::format("Template {} not found", cli::text::quote(slug)));
}

std::unique_ptr<cli::Command> newTemplateCommand() {
  auto command = std::make_unique<Command>(ContextUse::Hint);
  command->use = "template [search]";
  command->aliases = {"templates"};
  command->shortDescription = "Deploy pre-configured stacks with a single command";
  command->longDescription = "Deploy pre-configured stacks with a single command.";
  command->examples =
      "# List all templates\n"
      "orvex template\n"
      "\n"
      "# Search templates\n"
      "orvex template postgres\n"
      "orvex template database";
  command->args = maxArgs(1);
  command->run = handler([](Context& ctx, const cli::Command&, const Args& args) {
    runTemplateList(ctx, args.size() == 1 ? args[0] : "");
  });
  command->addCommand(newTemplateDeployCommand());
  command->addCommand(newTemplateInfoCommand());
  return command;
}

}  // namespace orvex::cmd
