// `orvex repo`: create git repositories in a workspace and fetch fresh push tokens. The remote
// URLs are printed whole, token included: handing them over is what these commands are for.
#include <fmt/format.h>

#include "build_settings.h"
#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "sdk/client.h"
#include "sdk/records/repos.h"
#include "term/print.h"
#include "term/style.h"
#include "term/timefmt.h"

namespace orvex::cmd {
namespace {

// Creates a git repository on a chosen host, or fetches a new push token for an existing one, and
// prints the remote URL to push to. newRepoCommand declares the two subcommands with their help
// and flags; each handler copies its argument and flags into an options struct and hands it to a
// run function. That function makes one platform call, with the workspace from ctx.resolvedConfig,
// and then prints the whole result as JSON or a few labelled lines. Nothing is kept between the
// two commands.
struct RepoCreateOptions {
  std::string name;
  std::string host;
  std::string description;
};

// Sends the request first and prints only once it has succeeded, because orFatal ends the run on
// failure; a failed create thus never shows push instructions.
void runRepoCreate(Context& ctx, const RepoCreateOptions& opts) {
  sdk::Client client = ctx.newClient();
  const config::Resolved& resolved = ctx.resolvedConfig;
  // Name, host and description come from the command line, project and workspace from the resolved
  // configuration, which already includes the --project and --workspace flags.
  sdk::CreateRepoResult repo = orFatal(client.CreateRepo({.Name = opts.name,
                                                          .Host = opts.host,
                                                          .Description = opts.description,
                                                          .Project = resolved.Project,
                                                          .WorkspaceSlug = resolved.Workspace}));
  if (ctx.jsonOutput) {
    printJSON(ctx, repo);
    return;
  }
  // Made printable once and used twice below: accented in the Remote line, and unstyled inside the
  // git command meant for copying.
  std::string remote = ctx.outText(repo.GitRemote);
  ctx.out() << '\n';
  term::success(ctx.out(), ctx.palette(),
                "Repository created: " + ctx.palette().bold(ctx.outLine(repo.Name)));
  term::kv(ctx.out(), ctx.palette(), "Remote", ctx.palette().accent(remote));
  // The remote name "orvex" must agree between these two git lines, and with the help texts below,
  // which use it too.
  ctx.out() << '\n'
            << ctx.palette().dim("  Push your code:") << '\n'
            << "  git remote add orvex " << remote << '\n'
            << "  git push orvex main\n\n";
}

// No project here, unlike in RepoCreateOptions: the token request names a repository by name, host
// and workspace alone.
struct RepoTokenOptions {
  std::string name;
  std::string host;
};

// Prints the complete remote URL, not a bare token, so the result can go straight to git. In JSON
// mode the record is printed as it came, without the time formatting applied to the expiry below.
void runRepoToken(Context& ctx, const RepoTokenOptions& opts) {
  sdk::Client client = ctx.newClient();
  sdk::GetRepoTokenResult token =
      orFatal(client.GetRepoToken(opts.name, opts.host, ctx.resolvedConfig.Workspace));
  if (ctx.jsonOutput) {
    printJSON(ctx, token);
    return;
  }
  ctx.out() << '\n';
  term::kv(ctx.out(), ctx.palette(), "Remote", ctx.palette().accent(ctx.outText(token.GitRemote)));
  term::kv(ctx.out(), ctx.palette(), "Expires",
           ctx.palette().dim(ctx.outText(term::fmtTime(token.ExpiresAt))));
  ctx.out() << '\n';
}

}  // namespace

// Builds the `repo` group. The group itself gets no run handler, unlike `project`, whose bare form
// lists; the work is all in the two subcommands.
std::unique_ptr<cli::Command> newRepoCommand() {
  // Hint is not Quiet, so preRun still prints its configuration hints unless --json is given.
  auto group = std::make_unique<Command>(ContextUse::Hint);
  group->use = "repo";
  group->aliases = {"repos"};
  group->shortDescription = "Create repos and get git remotes for pushing code";
  group->longDescription =
      "Manage git repositories in your workspace. There are three ways to deploy code:\n"
      "\n"
      "  1. Orvex-managed repo (no GitHub needed)\n"
      "     Create a repo on Orvex's git server in your workspace, push code, deploy.\n"
      "\n"
      "  2. GitHub App (you manage the GitHub repo)\n"
      "     Install the Orvex GitHub App on your GitHub account, create a repo yourself\n"
      "     (e.g. 'gh repo create'), push code, then deploy with --host github.\n"
      "     The App lets Orvex pull your code — no OAuth needed.\n"
      "\n"
      "  3. GitHub App + OAuth (agents create repos for you)\n"
      "     With both GitHub App and OAuth connected, AI agents can create GitHub\n"
      "     repos on your behalf via 'orvex repo create --host github'.";
  group->examples =
      "# Orvex-managed repo — no GitHub needed\n"
      "orvex repo create myapp\n"
      "git remote add orvex <remote-url-from-output>\n"
      "git push orvex main\n"
      "orvex deploy myapp\n"
      "\n"
      "# GitHub App — you create the repo, Orvex pulls from it\n"
      "gh repo create myorg/myapi --private\n"
      "git push origin main\n"
      "orvex deploy myapi --host github --repo myorg/myapi\n"
      "\n"
      "# GitHub App + OAuth — agent creates the GitHub repo\n"
      "orvex repo create myapi --host github\n"
      "orvex deploy myapi --host github --repo myorg/myapi\n"
      "\n"
      "# Get a fresh push token for an Orvex-managed repo\n"
      "orvex repo token myapp";

  // Validate, where the group and `token` use Hint. When preRun starts a context check, the
  // command begins at once, and the gate holds what it shows or changes until that check has
  // passed.
  auto create = std::make_unique<Command>(ContextUse::Validate);
  create->use = "create <name>";
  create->shortDescription = "Create a git repository in your workspace";
  // This text is a format string whose one placeholder takes the git host. A literal brace added
  // to it must be doubled, or fmt would read it as another placeholder.
  create->longDescription = fmt::format(
      "Creates a git repository in your workspace. With --host orvex (the default),\n"
      "creates a private repo on Orvex's git server ({}) and returns a\n"
      "remote URL with a push token. With --host github, creates a GitHub repo (requires "
      "OAuth).\n"
      "\n"
      "For GitHub repos without OAuth, use 'gh repo create' yourself and deploy\n"
      "with 'orvex deploy --host github --repo user/repo' (only requires GitHub App).",
      settings::kGitHost);
  create->examples =
      "# Create an Orvex-managed repo in your workspace\n"
      "orvex repo create myapp\n"
      "\n"
      "# Push your code using the remote URL from output\n"
      "git remote add orvex <remote-url>\n"
      "git push orvex main\n"
      "\n"
      "# Create a GitHub repo (requires OAuth)\n"
      "orvex repo create myapi --host github";
  create->args = exactArgs(1);
  // The host goes to the platform as typed; the platform knows which hosts it offers.
  create->flags().addText("host", 0, "orvex", "Git host: orvex, github");
  create->flags().addText("description", 0, "", "Repository description");
  // The names read here must match the flags declared just above. Without flags, `repo create
  // myapp` gives name "myapp", host "orvex" and an empty description.
  create->run = handler([](Context& ctx, const cli::Command& command, const Args& args) {
    runRepoCreate(ctx, {.name = args[0],
                        .host = command.getText("host"),
                        .description = command.getText("description")});
  });

  auto token = std::make_unique<Command>(ContextUse::Hint);
  token->use = "token <name>";
  token->shortDescription = "Get a fresh push token for an Orvex-managed repo";
  token->longDescription =
      "Returns a fresh remote URL with a new push token. Tokens expire periodically,\n"
      "so use this when a previous push token has expired.\n"
      "\n"
      "The returned URL can be used directly with 'git remote set-url' or 'git push'.";
  // The last example relies on --json printing nothing but the record on standard output, and on
  // the record's key being gitRemote; renaming that key would break users' scripts as well as this
  // text.
  token->examples =
      "# Get a fresh remote URL\n"
      "orvex repo token myapp\n"
      "\n"
      "# Update your existing remote\n"
      "git remote set-url orvex $(orvex repo token myapp --json | jq -r .gitRemote)";
  token->args = exactArgs(1);
  // Same default as in `create`, so a repository made without --host is found again without it.
  token->flags().addText("host", 0, "orvex", "Git host: orvex, github");
  token->run = handler([](Context& ctx, const cli::Command& command, const Args& args) {
    runRepoToken(ctx, {.name = args[0], .host = command.getText("host")});
  });

  // Moving hands the subcommands to the group and leaves both pointers empty, so their settings
  // must be complete by this point.
  group->addCommand(std::move(create));
  group->addCommand(std::move(token));
  return group;
}

}  // namespace orvex::cmd
