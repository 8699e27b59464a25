// `orvex login` end to end: the built binary in a temporary home against the emulator, with
// the key given as a flag, typed into the forms under a pseudo-terminal, or obtained through
// the browser login (a scripted browser, the paste fallback, and headless Chromium).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "support/build_paths.h"
#include "support/emulator.h"
#include "support/process.h"

namespace orvex {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testsupport::Env;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using testsupport::PtyProcess;

// Runs `orvex login` as a user would and checks four things: what it prints, its exit code, the
// files it leaves behind, and the requests the emulator recorded. Commands start in workdir_ with
// a home from home_, so a test can tell a global save from a project-local one. Key logins run to
// their end through run(), while the forms are driven through a PtyProcess by waiting for text
// before sending keys. Successful browser logins end with a check of the token exchange and then a
// `project` command that has nothing but the stored key.
const std::string kInvalidKey = "  ✕ Invalid API key — keys start with orx_live_ or orx_test_\n";
const std::string kSavedGlobal = "  ✓ Logged in — saved to ~/.config/orvex/config\n";
const std::string kSavedLocal = "  ✓ Logged in — saved to .orvex (project-local)\n";

// Built from the source folder rather than the current one, because the commands run in workdir_.
std::string supportScript(const std::string& name) {
  return std::string(testsupport::kSourceDir) + "/tests/support/" + name;
}

class LoginTest : public testsupport::EmulatorTest {
 protected:
  // The environment of a user who has not logged in: a home, the emulator's addresses, and a
  // browser that does nothing (so no test ever reaches a real opener).
  Env loginEnv() const {
    Env env = home_.env();
    env["ORVEX_API_URL"] = emulator().graphqlUrl();
    env["ORVEX_OAUTH_URL"] = emulator().url();
    env["BROWSER"] = "true";
    return env;
  }

  // The environment of a login whose browser is one of the support scripts; the script saves
  // the page it lands on at pagePath().
  Env browserEnv(const std::string& script) const {
    Env env = loginEnv();
    env["BROWSER"] = supportScript(script);
    env["LOGIN_BROWSER_PAGE"] = pagePath().string();
    return env;
  }
  std::filesystem::path pagePath() const { return workdir_.path() / "page.html"; }

  // Prepares a command without starting it, so that the same setup serves runProcess and
  // PtyProcess. The working directory decides which `.orvex` and `.gitignore` the command meets.
  ProcessOptions command(std::vector<std::string> args, const Env& env) const {
    ProcessOptions options = testsupport::orvexCommand(std::move(args), env);
    options.cwd = workdir_.str();
    return options;
  }

  // Runs to the end without a pseudo-terminal, for logins that ask nothing.
  ProcessResult run(std::vector<std::string> args, const Env& env) const {
    return testsupport::runProcess(command(std::move(args), env));
  }

  sys::Json globalConfig() const { return sys::parseJSON(home_.read(home_.configFile())); }

  // `orvex project` with only the stored credentials (no key in the environment).
  void expectStoredKeyWorks() const {
    // Starts from the bare home rather than loginEnv(), adding just the API address. The command
    // runs in workdir_, so the key may come from the global file or from `.orvex`, and the check
    // serves both kinds of login. The stored key must be one the emulator accepts.
    Env env = home_.env();
    env["ORVEX_API_URL"] = emulator().graphqlUrl();
    ProcessResult projects = run({"project"}, env);
    EXPECT_EQ(projects.exitCode, 0) << projects.err;
    EXPECT_THAT(projects.out, HasSubstr("backend"));
  }

  // The page the scripted browser ended on, once it has been written.
  std::string browserPage(const std::filesystem::path& file, const std::string& expected,
                          std::chrono::seconds timeout = 10s) const {
    // The script may still be writing after orvex has exited, so the file is read again every 50
    // ms until the expected text is in it. On a timeout the last content is returned, and the
    // caller's matcher then shows what was there.
    std::string page;
    for (auto deadline = std::chrono::steady_clock::now() + timeout;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
      std::ifstream in(file);
      // A file that does not exist yet reads as an empty string, which simply means another round.
      page.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (page.find(expected) != std::string::npos) break;
    }
    return page;
  }

  // The recorded token request must have been redeemed: the emulator answers 200 only after
  // checking the client, the redirect address, the single-use code and the PKCE verifier.
  void expectOneVerifiedTokenExchange() const {
    sys::Json tokens = requestsTo("/oauth/token");
    // A failed ASSERT leaves this helper but not the calling test. It is needed here because the
    // lines below index the first element.
    ASSERT_EQ(tokens.size(), 1u) << tokens.dump();
    EXPECT_EQ(tokens[0]["status"], 200) << tokens.dump();
    EXPECT_THAT(tokens[0]["body"].get<std::string>(), HasSubstr("code_verifier="));
    sys::Json registrations = requestsTo("/oauth/register");
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0]["json"]["client_name"], "orvex-cli");
    // Plain requests: neither a credential nor the client-identification header.
    for (const sys::Json* request : {&registrations[0], &tokens[0]}) {
      EXPECT_FALSE((*request)["headers"].contains("authorization"));
      EXPECT_FALSE((*request)["headers"].contains("x-orvex-client"));
    }
  }

  // Filters the whole request log by exact path and keeps the recorded order. A test that expects
  // no traffic to an endpoint compares the size with 0.
  sys::Json requestsTo(const std::string& path) const {
    sys::Json matching = sys::Json::array();
    for (const auto& request : emulator().requests()) {
      if (request["path"] == path) matching.push_back(request);
    }
    return matching;
  }
};

// ---- --api-key

TEST_F(LoginTest, FlagKeyWithoutTheSharedStartIsRejectedBeforeAnythingIsWritten) {
  // Each key misses the start `orx_` in its own way: too short, another prefix, capitals, or a
  // leading blank, which is not trimmed away.
  for (std::string key : {"ab", "or", "xyz_live_123", "ORX_live_1", " orx_live_1"}) {
    ProcessResult r = run({"login", "--api-key", key}, loginEnv());
    EXPECT_EQ(r.exitCode, 1) << key;
    EXPECT_EQ(r.err, kInvalidKey) << key;
    EXPECT_EQ(r.out, "") << key;
  }
  // Nor is a key that could never be sent in a request header.
  struct Case {
    std::string key;
    std::string problem;
  };
  // Byte positions count from 1: `orx_live_` takes bytes 1 to 9, so the line feed after `a` is
  // byte 11 and the escape character is byte 10. The last key is 9 + 9000 = 9009 bytes; its empty
  // `problem` selects the message about length.
  for (const Case& c : {Case{"orx_live_a\nX-Injected: 1", "a control character (0x0a) at byte 11"},
                        Case{"orx_live_\x1b[2J", "a control character (0x1b) at byte 10"},
                        Case{"orx_live_" + std::string(9000, 'k'), ""}}) {
    ProcessResult r = run({"login", "--global=false", "--api-key", c.key}, loginEnv());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, c.problem.empty()
                         ? "  ✕ Invalid API key — it is 9009 bytes long, more than 8192\n"
                         : "  ✕ Invalid API key — it holds " + c.problem + "\n");
  }
  // The first loop asked for a global save and the second for a local one, so neither place may
  // hold a file.
  EXPECT_FALSE(std::filesystem::exists(home_.configFile()));
  EXPECT_FALSE(workdir_.exists(".orvex"));
}

TEST_F(LoginTest, AKeyThatCannotBeAHeaderFailsBeforeAnyRequest) {
  Env env = loginEnv();
  // The carriage return is the 11th byte. The message must name the source of the key and the
  // position, not print the key.
  env["ORVEX_API_KEY"] = "orx_live_a\rb";
  ProcessResult r = run({"project"}, env);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "  ▸ workspace=default\n  ✕ The API key from the environment cannot be used: it "
            "holds a control character (0x0d) at byte 11\n");
  // The unusable key is still in the environment, but the flag takes precedence, so the message
  // speaks of the flag. The length is 4 + 10000 = 10004 bytes.
  r = run({"--json", "project", "--api-key", "orx_" + std::string(10000, 'k')}, env);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "{\"error\":\"The API key from a flag cannot be used: it is 10004 bytes long, more "
            "than 8192\"}\n");
  EXPECT_EQ(emulator().requests().size(), 0u);
}

TEST_F(LoginTest, FlagKeyIsSavedUnchangedNextToTheResolvedAddresses) {
  Env env = loginEnv();
  // With the variable gone, the address that gets saved must come from the flag.
  env.erase("ORVEX_OAUTH_URL");
  // Blanks and punctuation are accepted: beyond the shared start, a key needs only to fit in a
  // header.
  const std::string key = "orx_not a real key!";
  ProcessResult r =
      run({"login", "--api-key", key, "--oauth-url", "http://auth.example.test//"}, env);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, kSavedGlobal);
  // Both trailing slashes of the flag's address are gone in the saved value.
  EXPECT_EQ(globalConfig(), sys::Json({{"api_key", key},
                                       {"api_url", emulator().graphqlUrl()},
                                       {"oauth_url", "http://auth.example.test"}}));
  struct stat info {};
  ASSERT_EQ(::stat(home_.configFile().c_str(), &info), 0);
  // The file holds a key, so nobody but its owner may read or write it.
  EXPECT_EQ(info.st_mode & 0777, 0600);
  EXPECT_FALSE(workdir_.exists(".orvex"));
  EXPECT_EQ(emulator().requests().size(), 0u);  // the client never asks whether a key is valid

  ProcessResult json = run({"--json", "login", "--api-key", "orx_test_other"}, env);
  EXPECT_EQ(json.exitCode, 0) << json.err;
  // In JSON mode a successful login prints nothing to standard output; the changed key in the file
  // is the evidence that it worked.
  EXPECT_EQ(json.out, "");
  EXPECT_EQ(globalConfig()["api_key"], "orx_test_other");
}

TEST_F(LoginTest, LoggingInAgainReplacesTheKeyAndKeepsEverythingElse) {
  home_.write(".config/orvex/config",
              R"({"api_key":"orx_old","workspace":"demo","project":"backend",)"
              R"("api_url":")" +
                  emulator().graphqlUrl() + R"("})");
  Env env = home_.env();  // no address in the environment: the stored one stays
  env["BROWSER"] = "true";
  ProcessResult r = run({"login", "--api-key", emulator().apiKey()}, env);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Compares the whole object, so a dropped workspace or an added `oauth_url` would fail as surely
  // as a wrong key.
  EXPECT_EQ(globalConfig(), sys::Json({{"api_key", emulator().apiKey()},
                                       {"workspace", "demo"},
                                       {"project", "backend"},
                                       {"api_url", emulator().graphqlUrl()}}));
  expectStoredKeyWorks();
}

TEST_F(LoginTest, LocalLoginWritesDotOrvexAndIgnoresItInGit) {
  workdir_.write(".gitignore", "node_modules\n");
  ProcessResult r = run({"login", "--global=false", "--api-key", emulator().apiKey()}, loginEnv());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, kSavedLocal);
  EXPECT_EQ(sys::parseJSON(workdir_.read(".orvex")),
            sys::Json({{"api_key", emulator().apiKey()},
                       {"api_url", emulator().graphqlUrl()},
                       {"oauth_url", emulator().url()}}));
  // The entry is appended on a line of its own and the existing one stays.
  EXPECT_EQ(workdir_.read(".gitignore"), "node_modules\n.orvex\n");
  EXPECT_FALSE(std::filesystem::exists(home_.configFile()));
  // No global file exists at this point, so the key can only come from the `.orvex` in the working
  // directory.
  expectStoredKeyWorks();
}

TEST_F(LoginTest, ALocalFileLinkedToAnotherUsersFileDoesNotReceiveTheKey) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another user need root to make";
  std::filesystem::path theirs = workdir_.write("theirs.json", "{}");
  // Gives the file to a user id other than root's; -1 leaves the group as it is.
  ASSERT_EQ(chown(theirs.c_str(), 65534, -1), 0);
  std::filesystem::create_symlink(theirs, workdir_.path() / ".orvex");

  ProcessResult r = run({"login", "--global=false", "--api-key", "orx_live_secret"}, loginEnv());
  EXPECT_EQ(r.exitCode, 1);
  // The path is that of the link, not of its target. Although `.orvex` is a link here too, the
  // foreign owner is the reason given, ahead of the link message that the next test expects.
  EXPECT_THAT(r.err, HasSubstr("Failed to save: " + (workdir_.path() / ".orvex").string() +
                               ": owned by another user"));
  EXPECT_EQ(workdir_.read("theirs.json"), "{}");
}

TEST_F(LoginTest, ALocalFileThatIsALinkDoesNotReceiveTheKey) {
  // A cloned repository can carry `.orvex -> package.json`.
  const std::string package = "{\"name\": \"app\"}\n";
  workdir_.write("package.json", package);
  // The target is relative, so it resolves beside the link, and the error message repeats it as
  // written.
  std::filesystem::create_symlink("package.json", workdir_.path() / ".orvex");

  ProcessResult r = run({"login", "--global=false", "--api-key", "orx_live_secret"}, loginEnv());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "  ✕ Failed to save: " + (workdir_.path() / ".orvex").string() +
                       ": a symbolic link to package.json, which saves do not write through; "
                       "replace it with a file of its own\n");
  EXPECT_EQ(workdir_.read("package.json"), package);
  struct stat info {};
  ASSERT_EQ(::stat((workdir_.path() / "package.json").c_str(), &info), 0);
  // A save would have left mode 0600, as the global login test shows. The refusal must leave the
  // target's permissions alone as well as its content.
  EXPECT_NE(info.st_mode & 0777, 0600u);
  // A refused save must not leave a `.gitignore` behind either.
  EXPECT_FALSE(workdir_.exists(".gitignore"));
}

TEST_F(LoginTest, UnwritableConfigIsReported) {
  // A plain file in place of the folder makes the save fail even for root, which permission bits
  // would not stop.
  home_.write(".config/orvex", "a file where the folder should be");
  ProcessResult r = run({"login", "--api-key", "orx_test_x"}, loginEnv());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_THAT(r.err, StartsWith("  ✕ Failed to save: "));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(home_.read(".config/orvex"), "a file where the folder should be");
}

// ---- the interactive forms

TEST_F(LoginTest, ChooserAndKeyPromptUnderATerminal) {
  Env env = loginEnv();
  // Ends in a slash to show that the printed link still has a single one before `account`.
  env["ORVEX_WEB_URL"] = "https://web.example.test/";
  PtyProcess pty(command({"login"}, env));
  ASSERT_TRUE(pty.waitFor("How would you like to authenticate?"));
  ASSERT_TRUE(pty.waitFor("Paste an API key"));
  EXPECT_THAT(pty.plainOutput(), HasSubstr("Log in with browser (recommended)"));
  // The Down arrow moves from the browser entry, selected at first, to the API key entry. The
  // pause lets the form take the arrow before Enter arrives.
  pty.write("\x1b[B");
  std::this_thread::sleep_for(100ms);
  pty.write("\r");
  ASSERT_TRUE(pty.waitFor("Create an API key at: "));
  ASSERT_TRUE(pty.waitFor("API key"));
  EXPECT_THAT(pty.plainOutput(),
              HasSubstr("  Create an API key at: https://web.example.test/account/api-keys\n"));

  // Two characters: refused with the inline message, the form stays open.
  size_t before = pty.output().size();
  pty.write("or\r");
  ASSERT_TRUE(pty.waitFor("keys start with orx_live_ or orx_test_", 10s, before));
  const std::string key = emulator().apiKey();
  // The field still holds the refused `or`, so typing the key from its third character on
  // completes it. This would fail if the form cleared its input after an error.
  pty.write(key.substr(2) + "\r");
  ASSERT_EQ(pty.wait(), 0) << pty.plainOutput();
  EXPECT_THAT(pty.plainOutput(), HasSubstr(kSavedGlobal));
  EXPECT_THAT(pty.plainOutput(), Not(HasSubstr(key.substr(2))));  // the key is not echoed
  EXPECT_EQ(globalConfig()["api_key"], key);
  expectStoredKeyWorks();
}

TEST_F(LoginTest, AbortedFormsCancelTheLogin) {
  struct Case {
    std::string name;
    bool toKeyPrompt;
    std::string keys;
  };
  // The partly typed key shows that Esc cancels the prompt even when there is input in it.
  for (const Case& c : std::vector<Case>{{"Esc in the chooser", false, "\x1b"},
                                         {"Ctrl-C in the chooser", false, "\x03"},
                                         {"Esc in the key prompt", true, "orx_te\x1b"},
                                         {"Ctrl-C in the key prompt", true, "\x03"}}) {
    SCOPED_TRACE(c.name);
    PtyProcess pty(command({"login"}, loginEnv()));
    ASSERT_TRUE(pty.waitFor("Paste an API key"));
    if (c.toKeyPrompt) {
      pty.write("\x1b[B");
      std::this_thread::sleep_for(100ms);
      pty.write("\r");
      ASSERT_TRUE(pty.waitFor("Create an API key at: "));
      std::this_thread::sleep_for(100ms);
    }
    pty.write(c.keys);
    // While a form is open Ctrl-C arrives as an ordinary key, so it cancels with 1 just like Esc.
    // The interrupt test further down, where no form is open, expects 130.
    EXPECT_EQ(pty.wait(), 1);
    EXPECT_THAT(pty.plainOutput(), HasSubstr("  ✕ Login cancelled\n"));
    EXPECT_FALSE(std::filesystem::exists(home_.configFile()));
  }
}

TEST_F(LoginTest, WithoutATerminalTheFormsCannotRunAndTheWayWithoutOneIsNamed) {
  // Three kinds of standard input: none given, the keystrokes that would work the chooser, and a
  // valid key on a line. None of them may be taken as an answer to the forms.
  for (std::optional<std::string> input :
       {std::optional<std::string>{}, {"\x1b[B\r"}, {emulator().apiKey() + "\n"}}) {
    ProcessOptions options = command({"login"}, loginEnv());
    options.stdinText = input;
    ProcessResult r = testsupport::runProcess(options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "  ✕ Login cancelled\n"
              "\n"
              "  Hint: standard input is not a terminal, so the login cannot ask.\n"
              "  Log in with: orvex login --api-key KEY, or set ORVEX_API_KEY\n");
    EXPECT_EQ(r.out, "");

    // Replaces just the arguments, so the JSON run gets the same input. Its error is a single
    // object without the hint.
    options.argv = command({"login", "--json"}, loginEnv()).argv;
    r = testsupport::runProcess(options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "{\"error\":\"Login cancelled\"}\n");
    EXPECT_FALSE(std::filesystem::exists(home_.configFile()));
  }
}

// ---- the browser login

TEST_F(LoginTest, BrowserLoginThroughTheBrowserVariable) {
  emulator().setOAuthMode("approve");
  Env env = browserEnv("login_curl_browser.sh");
  PtyProcess pty(command({"login"}, env));
  ASSERT_TRUE(pty.waitFor("Paste an API key"));
  // Enter alone is enough, since the browser login is the entry selected at first.
  pty.write("\r");
  ASSERT_EQ(pty.wait(30s), 0) << pty.plainOutput();
  std::string shown = pty.plainOutput();
  EXPECT_THAT(shown, HasSubstr("\n  Opening browser to log in...\n"
                               "  If the browser doesn't open, visit:\n"
                               "  " +
                               emulator().url() + "/oauth/authorize?client_id="));
  EXPECT_THAT(shown, HasSubstr(kSavedGlobal));
  // The saved page is the raw HTML, so the apostrophe appears in its escaped form.
  EXPECT_THAT(browserPage(pagePath(), "logged in"), HasSubstr("<h1>You&#39;re logged in</h1>"));

  sys::Json config = globalConfig();
  // The key is issued by the token exchange and is not emulator().apiKey(), so only its start can
  // be checked here.
  EXPECT_THAT(config["api_key"].get<std::string>(), StartsWith("orx_live_"));
  EXPECT_EQ(config["oauth_url"], emulator().url());
  EXPECT_EQ(config["api_url"], emulator().graphqlUrl());
  expectOneVerifiedTokenExchange();
  expectStoredKeyWorks();
}

TEST_F(LoginTest, BrowserDenialEndsTheLoginWithTheOAuthError) {
  emulator().setOAuthMode("deny");
  Env env = browserEnv("login_curl_browser.sh");
  PtyProcess pty(command({"login"}, env));
  ASSERT_TRUE(pty.waitFor("Paste an API key"));
  pty.write("\r");
  EXPECT_EQ(pty.wait(30s), 1);
  EXPECT_THAT(pty.plainOutput(), HasSubstr("  ✕ OAuth error: access_denied\n"));
  std::string page = browserPage(pagePath(), "access_denied");
  EXPECT_THAT(page, HasSubstr("<h1>Login failed</h1>"));
  EXPECT_THAT(page, HasSubstr("<p>access_denied</p>"));
  // A denial brings no code back, so there is nothing to exchange.
  EXPECT_EQ(requestsTo("/oauth/token").size(), 0u);
  EXPECT_FALSE(std::filesystem::exists(home_.configFile()));
}

TEST_F(LoginTest, ATokenThatCannotBeAHeaderIsNotSaved) {
  // A broken or hostile OAuth server's answer; every later request would carry the token.
  struct Case {
    std::string name;
    sys::Json body;
    std::string message;
  };
  // The line feed is the 11th byte of the first token, and 9000 is over the limit of 8192. The
  // third token is fine in itself: 100 KiB of padding makes the answer too large, so the failure
  // comes from reading it, and only the start of that message is compared.
  const Case cases[] = {
      {"a line feed",
       {{"access_token", "orx_live_a\nX-Injected: 1"}},
       "access token in response cannot be used: it holds a control character (0x0a) at byte 11"},
      {"too long",
       {{"access_token", std::string(9000, 't')}},
       "access token in response cannot be used: it is 9000 bytes long, more than 8192"},
      {"an answer too large to read",
       {{"access_token", "orx_live_fine"}, {"padding", std::string(100 * 1024, 'p')}},
       "failed to exchange code for token: "},
  };
  emulator().setOAuthMode("approve");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fault has no `times`, so the one from the previous case would otherwise still be in
    // place.
    emulator().clearFaults();
    emulator().injectFault({{"path", "/oauth/token"}, {"status", 200}, {"body", c.body}});
    PtyProcess pty(command({"login"}, browserEnv("login_curl_browser.sh")));
    ASSERT_TRUE(pty.waitFor("Paste an API key"));
    pty.write("\r");
    EXPECT_EQ(pty.wait(30s), 1);
    std::string shown = pty.plainOutput();
    // find() returns npos when no error was printed, and substr() would throw on that. Clamped to
    // the size, it yields an empty string and the check below fails with the full output.
    std::string failure = shown.substr(std::min(shown.find("  ✕ "), shown.size()));
    EXPECT_THAT(failure, StartsWith("  ✕ " + c.message)) << shown;
    // The first line end must also be the last character, so a line feed inside the token cannot
    // spill into the message.
    EXPECT_EQ(failure.find('\n'), failure.size() - 1) << failure;  // one line
    EXPECT_FALSE(std::filesystem::exists(home_.configFile()));
    // Keeps the cases independent: a file saved by mistake in one does not fail the next.
    std::filesystem::remove(home_.configFile());
  }
}

TEST_F(LoginTest, ABrowserLoginStillRefusesAServerChosenByTheProjectFile) {
  workdir_.write(".orvex", "{\"oauth_url\": \"" + emulator().url() + "\"}");
  Env env = loginEnv();
  // Leaves the project file as the source of the OAuth address, which is the situation to be
  // refused.
  env.erase("ORVEX_OAUTH_URL");
  PtyProcess pty(command({"login"}, env));
  ASSERT_TRUE(pty.waitFor("Paste an API key"));
  pty.write("\r");
  EXPECT_EQ(pty.wait(30s), 1);
  EXPECT_THAT(pty.plainOutput(),
              HasSubstr(" sets oauth_url but not the API key, which comes from this login;"));
  // Registration comes before the token exchange, so its absence shows that the login stopped
  // before contacting the server.
  EXPECT_EQ(requestsTo("/oauth/register").size(), 0u);

  // A key login sends the key nowhere, so it saves (without the project file's address).
  ProcessResult r = run({"login", "--api-key", emulator().apiKey()}, env);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, kSavedGlobal);
  EXPECT_EQ(globalConfig(),
            sys::Json({{"api_key", emulator().apiKey()}, {"api_url", emulator().graphqlUrl()}}));
}

// Starts a browser login whose browser does nothing and returns the address the user would
// have been sent back to after approving.
class PasteFallbackTest : public LoginTest {
 protected:
  // Presses Enter for the browser login, reads the printed address and requests it in place of the
  // browser. The returned callback address is not visited, so orvex keeps waiting. The checks are
  // EXPECT and ADD_FAILURE because ASSERT cannot be used in a function that returns a value; after
  // a failed search the result is empty, and the callers stop on that themselves.
  std::string startAndApprove(PtyProcess& pty) {
    emulator().setOAuthMode("approve");
    EXPECT_TRUE(pty.waitFor("Paste an API key"));
    pty.write("\r");
    EXPECT_TRUE(pty.waitFor("/oauth/authorize?"));
    // Waits for the blank line after the address, so that the address is complete when it is read.
    // The raw output has `\r\n` because the terminal adds the carriage return.
    EXPECT_TRUE(pty.waitFor("\r\n\r\n", 10s, pty.output().find("/oauth/authorize?")));
    std::smatch match;
    std::string shown = pty.plainOutput();
    static const std::regex address("  (http://\\S+/oauth/authorize\\?\\S+)\n");
    if (!std::regex_search(shown, match, address)) {
      ADD_FAILURE() << "no authorization address in:\n" << shown;
      return "";
    }
    // The redirect is not followed: the 302 itself carries the callback address in its `location`
    // header.
    testsupport::HttpResponse approved = testsupport::httpRequest("GET", match[1].str());
    EXPECT_EQ(approved.status, 302);
    return approved.headers["location"];
  }
};

TEST_F(PasteFallbackTest, WrongStateIsRejectedThenTheRightAddressCompletes) {
  PtyProcess pty(command({"login"}, loginEnv()));
  std::string callback = startAndApprove(pty);
  ASSERT_THAT(callback, StartsWith("http://127.0.0.1:"));
  ASSERT_TRUE(pty.waitFor("Callback URL or code: ", 15s));
  EXPECT_THAT(pty.plainOutput(),
              HasSubstr("\n  If the browser lands on a 127.0.0.1 page that can't load, paste the "
                        "full callback URL here.\n  Callback URL or code: "));

  // Only the state changes; the code in the address is still the valid one, so a rejection can
  // only be due to the state.
  std::string forged = std::regex_replace(callback, std::regex("state=[^&]*"), "state=forged");
  size_t before = pty.output().size();
  pty.write(forged + "\r");
  ASSERT_TRUE(pty.waitFor("callback URL state does not match this login attempt", 10s, before));
  // The second prompt has the same text as the first. Searching from the error onwards makes sure
  // that it is the new one.
  size_t errorAt = pty.output().find("callback URL state does not match", before);
  ASSERT_TRUE(pty.waitFor("Callback URL or code: ", 10s, errorAt));
  // The blanks around the address must be trimmed before it is parsed.
  pty.write("  " + callback + "  \r");
  ASSERT_EQ(pty.wait(30s), 0) << pty.plainOutput();
  EXPECT_THAT(pty.plainOutput(), HasSubstr("\n  ✕ callback URL state does not match this login "
                                           "attempt\n  Callback URL or code: "));
  EXPECT_THAT(pty.plainOutput(), HasSubstr(kSavedGlobal));
  EXPECT_THAT(globalConfig()["api_key"].get<std::string>(), StartsWith("orx_live_"));
  // The code works only once, and a single exchange is recorded, so the forged address was turned
  // down without spending the code.
  expectOneVerifiedTokenExchange();
  expectStoredKeyWorks();
}

TEST_F(PasteFallbackTest, BareCodeCompletes) {
  PtyProcess pty(command({"login"}, loginEnv()));
  std::string callback = startAndApprove(pty);
  std::smatch code;
  // The `?` or `&` in front keeps a parameter whose name merely ends in `code` from matching.
  ASSERT_TRUE(std::regex_search(callback, code, std::regex("[?&]code=([^&]+)")));
  ASSERT_TRUE(pty.waitFor("Callback URL or code: ", 15s));
  pty.write(code[1].str() + "\r");
  ASSERT_EQ(pty.wait(30s), 0) << pty.plainOutput();
  EXPECT_THAT(globalConfig()["api_key"].get<std::string>(), StartsWith("orx_live_"));
  expectOneVerifiedTokenExchange();
  expectStoredKeyWorks();
}

TEST_F(LoginTest, InterruptWhileWaitingForTheBrowserEndsAtOnce) {
  PtyProcess pty(command({"login"}, loginEnv()));
  ASSERT_TRUE(pty.waitFor("Paste an API key"));
  pty.write("\r");
  ASSERT_TRUE(pty.waitFor("If the browser doesn't open, visit:"));
  std::this_thread::sleep_for(200ms);
  auto start = std::chrono::steady_clock::now();
  pty.write("\x03");  // the terminal turns Ctrl-C into SIGINT for the waiting program
  // 130 is 128 + 2, the number of SIGINT.
  EXPECT_EQ(pty.wait(10s), 130);
  // Well under the 10 seconds allowed to wait(), so an interrupt noticed only after some long
  // timeout would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_FALSE(std::filesystem::exists(home_.configFile()));
}

// Being told to stop while a form holds the terminal in raw mode puts the terminal back
// (paste mode off, cursor shown, settings restored) and ends with 128 + the signal.
TEST_F(LoginTest, TerminationSignalsRestoreTheTerminal) {
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    PtyProcess pty(command({"login"}, loginEnv()));
    ASSERT_TRUE(pty.waitFor("Paste an API key"));
    // The form may already have written control sequences while drawing. Only those sent after the
    // signal count as restoring the terminal.
    size_t drawn = pty.output().size();
    ASSERT_EQ(kill(pty.pid(), signal), 0);
    // For example 143 for SIGTERM (15), 129 for SIGHUP (1) and 131 for SIGQUIT (3).
    EXPECT_EQ(pty.wait(10s), 128 + signal);
    EXPECT_NE(pty.output().find("\x1b[?2004l\x1b[?25h", drawn), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home_.configFile()));
  }
}

// A real browser: headless Chromium follows the authorization redirect to the loopback
// server. Its own suite so that CTest can label it `browser`.
class LoginBrowserTest : public LoginTest {};

TEST_F(LoginBrowserTest, HeadlessChromiumCompletesTheLogin) {
  if (!std::filesystem::exists("/usr/bin/chromium")) GTEST_SKIP() << "/usr/bin/chromium missing";
  emulator().setOAuthMode("approve");
  Env env = browserEnv("login_chromium_browser.sh");
  PtyProcess pty(command({"login"}, env));
  ASSERT_TRUE(pty.waitFor("Paste an API key"));
  pty.write("\r");
  // Starting a real browser takes far longer than the script does, hence 90 seconds here and 60
  // for the page instead of the default 10.
  ASSERT_EQ(pty.wait(90s), 0) << pty.plainOutput();
  EXPECT_THAT(pty.plainOutput(), HasSubstr(kSavedGlobal));
  // The apostrophe is plain here, unlike in the page that the curl script saves, where it is still
  // escaped.
  EXPECT_THAT(browserPage(pagePath(), "logged in", 60s), HasSubstr("You're logged in"));
  expectOneVerifiedTokenExchange();
  expectStoredKeyWorks();
}

}  // namespace
}  // namespace orvex
