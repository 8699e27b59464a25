// `orvex deploy` and `orvex redeploy`: one create or update request built from the flags given
// on the command line, its outcome, and with --wait the deployment wait (cmd/deploy_wait).
#include "cmd/deploy.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "cli/text.h"
#include "cmd/command.h"
#include "cmd/commands.h"
#include "cmd/deploy_wait.h"
#include "cmd/env_input.h"
#include "cmd/fatal.h"
#include "cmd/root.h"
#include "cmd/sent_values.h"
#include "cmd/services.h"
#include "sdk/client.h"
#include "sdk/records/services.h"
#include "term/print.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

// The value of each flag given on the command line, whatever it is; absent when the flag was
// not given or the command has no such flag. Defaults shown in help are never sent.
struct ServiceFlags {
  std::optional<std::string> image;
  std::optional<std::string> repo;
  std::optional<std::int64_t> port;
  std::optional<std::string> host;
  std::optional<std::string> branch;
  std::optional<std::string> region;
  std::optional<std::string> memory;
  std::optional<std::string> vcpus;
  std::optional<std::string> buildCommand;
  std::optional<std::string> startCommand;
  std::optional<std::string> rootDirectory;
  std::optional<std::string> publishDirectory;
  std::optional<std::string> dockerfilePath;
  std::optional<std::string> buildPack;
  std::optional<std::int64_t> destroyTimeoutSeconds;
  std::optional<std::vector<sdk::EnvVar>> envVars;
};

bool given(const cli::Command& command, std::string_view name) {
  return command.flag(name) != nullptr && command.changed(name);
}

std::optional<std::string> givenText(const cli::Command& command, std::string_view name) {
  if (!given(command, name)) return std::nullopt;
  return command.getText(name);
}

std::optional<std::int64_t> givenInt(const cli::Command& command, std::string_view name) {
  if (!given(command, name)) return std::nullopt;
  return command.getInt(name);
}

// The env files are read last: one that cannot be read ends the run before any request.
ServiceFlags serviceFlagsFrom(const cli::Command& command) {
  return {
      .image = givenText(command, "image"),
      .repo = givenText(command, "repo"),
      .port = givenInt(command, "port"),
      .host = givenText(command, "host"),
      .branch = givenText(command, "branch"),
      .region = givenText(command, "region"),
      .memory = givenText(command, "memory"),
      .vcpus = givenText(command, "vcpu"),
      .buildCommand = givenText(command, "build-command"),
      .startCommand = givenText(command, "start-command"),
      .rootDirectory = givenText(command, "root-dir"),
      .publishDirectory = givenText(command, "publish-dir"),
      .dockerfilePath = givenText(command, "dockerfile"),
      .buildPack = givenText(command, "buildpack"),
      .destroyTimeoutSeconds = givenInt(command, "destroy-timeout-seconds"),
      .envVars = collectEnvVars(command),
  };
}

std::vector<sdk::ServicePortInput> singlePublicHTTPPort(std::int64_t port) {
  return {{.Name = "http", .Port = port, .Protocol = "http", .Visibility = "public"}};
}

// Empty text counts as not given: the field stays out of the request.
std::optional<std::string> nonEmptyOrAbsent(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  return value;
}

// What create and update share: the service's name and scope, and the settings of the same
// meaning, each through `field` (a given flag's value as the request's field).
template <typename Input, typename Field>
Input commonInput(const Context& ctx, const std::string& name, const ServiceFlags& flags,
                  Field field) {
  Input input;
  input.Name = name;
  input.WorkspaceSlug = ctx.resolvedConfig.Workspace;
  input.Project = ctx.resolvedConfig.Project;
  input.Memory = field(flags.memory);
  input.VCPUs = field(flags.vcpus);
  input.BuildCommand = field(flags.buildCommand);
  input.StartCommand = field(flags.startCommand);
  input.RootDirectory = field(flags.rootDirectory);
  input.PublishDirectory = field(flags.publishDirectory);
  input.DockerfilePath = field(flags.dockerfilePath);
  input.BuildPack = field(flags.buildPack);
  if (flags.port) input.Ports = singlePublicHTTPPort(*flags.port);
  if (flags.envVars) input.EnvVars = *flags.envVars;
  return input;
}

// Every field the flags leave empty stays out of the request (0 and empty text included).
sdk::CreateServiceInput createInput(const Context& ctx, const std::string& name,
                                    const ServiceFlags& flags) {
  auto input = commonInput<sdk::CreateServiceInput>(
      ctx, name, flags, [](const std::optional<std::string>& value) { return value.value_or(""); });
  std::string image = flags.image.value_or("");
  if (!image.empty()) {
    // An image is run as it is: nothing to fetch from a git host.
    input.Source = "image";
    input.Image = image;
  } else {
    input.Source = "repo";
    std::string repo = flags.repo.value_or("");
    input.Repo = repo.empty() ? name : repo;
    input.Host = flags.host.value_or("");
    input.Branch = flags.branch.value_or("");
  }
  if (flags.region) input.Regions = {*flags.region};
  input.DestroyTimeoutSeconds = flags.destroyTimeoutSeconds.value_or(0);
  return input;
}

// Only the settings given (and not empty) are sent; the rest stay as they are on the platform.
// A destroy timeout is sent even as 0, which makes the service persistent again.
sdk::UpdateServiceInput updateInput(const Context& ctx, const std::string& name,
                                    const ServiceFlags& flags) {
  auto input = commonInput<sdk::UpdateServiceInput>(ctx, name, flags, nonEmptyOrAbsent);
  if (flags.image) input.Source = "image";
  if (flags.repo) input.Source = "repo";
  input.Image = nonEmptyOrAbsent(flags.image);
  input.Repo = nonEmptyOrAbsent(flags.repo);
  input.Host = nonEmptyOrAbsent(flags.host);
  input.Branch = nonEmptyOrAbsent(flags.branch);
  input.DestroyTimeoutSeconds = flags.destroyTimeoutSeconds;
  return input;
}

// The wait after a create or update; prints the service's address when it is up.
sdk::Service waitAndReport(Context& ctx, const sdk::Client& client, const std::string& name) {
  ctx.out().flush();  // what was printed so far comes before the progress lines
  sdk::Service service = orFatal(waitForServiceActive(ctx, client, name));
  if (ctx.jsonOutput) return service;
  term::success(ctx.out(), ctx.palette(),
                fmt::format("Service active: {}", ctx.palette().bold(ctx.outLine(service.Name))));
  std::string endpoint =
      preferredServiceEndpoint(orvexServicePorts(service.Ports), service.CustomDomain);
  if (!endpoint.empty())
    term::kv(ctx.out(), ctx.palette(), "Endpoint", ctx.palette().accent(ctx.outLine(endpoint)));
  return service;
}

struct DeployOptions {
  std::string name;
  ServiceFlags flags;
  bool wait = false;
};

// The outcome of a create or update: `result` is the platform's answer, `done` says what
// happened ("created", "updated"), `endpoint` is the new service's address (none after an
// update). With --wait the wait follows. JSON mode prints one document: the service once it is
// up, else the answer.
template <typename Answer>
void reportOutcome(Context& ctx, const sdk::Client& client, const DeployOptions& opts,
                   const Answer& result, std::string_view done, const std::string& endpoint) {
  if (ctx.jsonOutput) {
    if (opts.wait) {
      printJSON(ctx, waitAndReport(ctx, client, opts.name));
    } else {
      printJSON(ctx, result);
    }
    return;
  }
  ctx.out() << '\n';
  term::success(ctx.out(), ctx.palette(),
                fmt::format("Service {}: {}", done, ctx.palette().bold(ctx.outLine(result.Name))));
  term::kv(ctx.out(), ctx.palette(), "Status",
           term::renderStatus(ctx.palette(), ctx.outLine(result.Status)));
  if (!endpoint.empty())
    term::kv(ctx.out(), ctx.palette(), "Endpoint", ctx.palette().accent(ctx.outLine(endpoint)));
  if (opts.wait) waitAndReport(ctx, client, opts.name);
  ctx.out() << '\n';
}

// The answer of a create or update, or the end of the run with its failure; the failure may
// echo the request, so the variable values sent stay out of its text.
template <typename T>
T sentOrFatal(Result<T> result, const ServiceFlags& flags) {
  if (!result)
    fatalWithout(result.error(), valuesOf(flags.envVars.value_or(std::vector<sdk::EnvVar>{})));
  return std::move(*result);
}

void runCreate(Context& ctx, const sdk::Client& client, const DeployOptions& opts) {
  sdk::CreateServiceResult created =
      sentOrFatal(client.CreateService(createInput(ctx, opts.name, opts.flags)), opts.flags);
  reportOutcome(ctx, client, opts, created, "created",
                preferredServiceEndpoint(orvexServicePorts(created.Ports), ""));
}

void runUpdate(Context& ctx, const sdk::Client& client, const DeployOptions& opts) {
  sdk::UpdateServiceResult updated =
      sentOrFatal(client.UpdateService(updateInput(ctx, opts.name, opts.flags)), opts.flags);
  reportOutcome(ctx, client, opts, updated, "updated", "");
}

void runDeploy(Context& ctx, const DeployOptions& opts) {
  sdk::Client client = ctx.newClient();
  if (findServiceWithClient(ctx, client, opts.name)) {
    runUpdate(ctx, client, opts);
  } else {
    runCreate(ctx, client, opts);
  }
}

void runRedeploy(Context& ctx, const DeployOptions& opts) {
  sdk::Client client = ctx.newClient();
  if (!findServiceWithClient(ctx, client, opts.name)) {
    fatal(fmt::format("Service {} not found", cli::text::quote(opts.name)));
  }
  runUpdate(ctx, client, opts);
}

DeployOptions deployOptionsFrom(const cli::Command& command, const Args& args) {
  return {.name = args[0], .flags = serviceFlagsFrom(command), .wait = command.getBool("wait")};
}

// A command on one named service of the configured project, which is checked before it runs.
std::unique_ptr<Command> namedServiceCommand(std::string use, std::string shortDescription,
                                             std::string longDescription, std::string examples) {
  auto command = std::make_unique<Command>(ContextUse::Validate);
  command->use = std::move(use);
  command->shortDescription = std::move(shortDescription);
  command->longDescription = std::move(longDescription);
  command->examples = std::move(examples);
  command->args = exactArgs(1);
  return command;
}

void addImageAndWaitFlags(cli::Command& command) {
  command.flags().addText("image", 0, "", "Docker image to deploy (e.g. nginx:latest)");
  command.flags().addBool("wait", 0, false, "Wait for deployment to become active or fail");
}

}  // namespace

void addServiceFlags(cli::Command& command) {
  cli::FlagSet& flags = command.flags();
  auto missing = [&](const char* name) { return flags.lookup(name) == nullptr; };
  if (missing("memory"))
    flags.addText("memory", 0, "256Mi",
                  "Memory limit: 128Mi, 256Mi, 512Mi, 1024Mi, 2048Mi, 4096Mi");
  if (missing("vcpu"))
    flags.addText("vcpu", 0, "0.25", "CPU cores: 0.1, 0.2, 0.25, 0.3, 0.4, 0.5, 1, 2, 3, 4");
  if (missing("env")) flags.addTextList("env", 0, "Environment variable as KEY=VALUE (repeatable)");
  if (missing("env-file"))
    flags.addTextList("env-file", 0, "Read env vars from file (repeatable, e.g. .env)");
  if (missing("build-command")) flags.addText("build-command", 0, "", "Custom build command");
  if (missing("start-command")) flags.addText("start-command", 0, "", "Custom start command");
  if (missing("root-dir")) flags.addText("root-dir", 0, "", "Root directory for monorepo projects");
  if (missing("publish-dir"))
    flags.addText("publish-dir", 0, "",
                  "Static output directory to serve after railpack build, or existing directory "
                  "for static buildpack");
  if (missing("dockerfile")) flags.addText("dockerfile", 0, "", "Path to Dockerfile");
  if (missing("buildpack"))
    flags.addText("buildpack", 0, "railpack",
                  "Build strategy: railpack, dockerfile, static (serve files as-is)");
  if (missing("destroy-timeout-seconds"))
    flags.addInt("destroy-timeout-seconds", 0, 0,
                 "Auto-destroy after N seconds from deploy completion (0=persistent, max 86400)");
}

std::unique_ptr<cli::Command> newDeployCommand() {
  auto command = namedServiceCommand(
      "deploy <name> [flags]", "Deploy a service for the first time",
      "Creates a new service from a git repo or Docker image. For git repos, the repo\n"
      "must exist first — create one with 'orvex repo create' (Orvex-managed) or use a GitHub\n"
      "repo with the GitHub App installed. The service endpoint is returned by Orvex after "
      "creation.\n"
      "\n"
      "To update or redeploy an existing service, use 'orvex redeploy'.",
      "# Orvex-managed repo\n"
      "orvex repo create myrepo\n"
      "git remote add orvex <remote-url-from-output>\n"
      "git push orvex main\n"
      "orvex deploy myapi --repo myrepo\n"
      "\n"
      "# GitHub repo (requires GitHub App installed)\n"
      "orvex deploy myapi --host github --repo myorg/myrepo\n"
      "\n"
      "# Docker image (skips build)\n"
      "orvex deploy mynginx --image nginx:latest --port 80\n"
      "\n"
      "# With options\n"
      "orvex deploy myapi --repo myrepo --memory 512Mi --vcpu 0.5 --env-file .env\n"
      "orvex deploy static-root --repo myrepo --buildpack static\n"
      "orvex deploy static-dist --repo myrepo --buildpack static --publish-dir dist\n"
      "orvex deploy spa --repo myrepo --publish-dir dist\n"
      "orvex deploy myapi --repo myrepo --wait");
  cli::FlagSet& flags = command->flags();
  flags.addText("repo", 'r', "", "Repository name (default: same as service name)");
  flags.addInt("port", 'p', 0, "Application port (default: auto-detected)");
  flags.addText("host", 0, "orvex", "Git host: orvex, github");
  flags.addText("branch", 0, "main", "Git branch to deploy");
  flags.addText("region", 0, "eu-central-1", "Deploy region");
  addImageAndWaitFlags(*command);
  addServiceFlags(*command);
  command->run = handler([](Context& ctx, const cli::Command& c, const Args& args) {
    runDeploy(ctx, deployOptionsFrom(c, args));
  });
  return command;
}

std::unique_ptr<cli::Command> newRedeployCommand() {
  auto command = namedServiceCommand(
      "redeploy <name>", "Rebuild and redeploy a service, optionally updating its config",
      "Pulls the latest code from the repo, rebuilds, and redeploys. Use this to pick\n"
      "up new commits or to change configuration (memory, CPU, env vars, buildpack).",
      "# Redeploy with latest code\n"
      "orvex redeploy myapi\n"
      "\n"
      "# Update memory and CPU\n"
      "orvex redeploy myapi --memory 2Gi --vcpu 1\n"
      "\n"
      "# Update env vars\n"
      "orvex redeploy myapi --env-file .env\n"
      "orvex redeploy myapi --env NODE_ENV=production\n"
      "\n"
      "# Switch to Dockerfile build\n"
      "orvex redeploy myapi --buildpack dockerfile --dockerfile Dockerfile.prod");
  addImageAndWaitFlags(*command);
  addServiceFlags(*command);
  command->run = handler([](Context& ctx, const cli::Command& c, const Args& args) {
    runRedeploy(ctx, deployOptionsFrom(c, args));
  });
  return command;
}

}  // namespace orvex::cmd
