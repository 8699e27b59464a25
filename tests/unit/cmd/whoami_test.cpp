// `orvex whoami` in-process against a fake platform: the summary's texts and branches, the
// JSON document, and the helpers behind them.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "cmd/whoami.h"
#include "support/in_process.h"
#include "support/scoped_tz.h"
#include "term/width.h"

namespace orvex::testsupport {
namespace {

// The lines inside a detail block's frame, without the frame and trailing blanks.
std::vector<std::string> framedLines(const std::string& out) {
  // Works on bytes: the bar takes three bytes in UTF-8, so its size is cut from both ends. Lines
  // that do not begin with the bar, such as the top and bottom borders, are skipped.
  std::vector<std::string> lines;
  std::istringstream in(out);
  const std::string bar = "│";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(bar, 0) != 0) continue;
    line = line.substr(bar.size(), line.size() - 2 * bar.size());
    // On a line of blanks alone the search returns npos, and npos + 1 wraps to 0, so the whole
    // line is erased and an empty string remains.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

// Each helper prepares the platform's answer to one query, so a test states just what differs from
// an ordinary account. A run of the command needs the account, the workspace list and the project
// list, and a bill for each workspace listed.
class WhoamiTest : public InProcessTest {
 protected:
  void answerAccount(sys::Json fields = sys::Json::object()) {
    sys::Json account = {{"id", "u1"},
                         {"email", "ada@example.com"},
                         {"displayName", "Ada"},
                         {"username", "ada"},
                         {"githubUsername", "ada-gh"},
                         {"hasGitHubOAuth", true},
                         {"hasGitHubApp", true},
                         {"defaultWorkspace", "team"},
                         {"subscriptionTier", "pro"},
                         {"githubScopes", {"repo", "read:org"}}};
    // Given fields replace the defaults of the same name and the rest stay, so {"email", ""}
    // blanks the address and keeps the plan.
    account.update(fields);
    platform->respond("getAccountStatus", {{"accountStatus", account}});
  }
  void answerWorkspaces(const sys::Json& list) {
    platform->respond("listWorkspaces", {{"workspaceList", list}});
  }
  // The answer is bound to the workspace through the "ws" variable, so different workspaces can
  // have different bills. The amount varies through currentBillCents while the subtotal stays
  // fixed, which lets a test tell which of the two is printed.
  void answerBill(const std::string& slug, std::int64_t cents) {
    sys::Json item = {{"quantity", "1"}, {"unitPrice", "0.01"}, {"unit", "h"}};
    sys::Json bill = {{"memory", item},
                      {"cpu", item},
                      {"egress", item},
                      {"subtotal", "12.34"},
                      {"includedUsageCents", 500},
                      {"planFeeCents", 2000},
                      {"currentBillCents", cents},
                      {"periodStart", "2025-03-01T12:00:00Z"},
                      {"periodEnd", "2025-03-31T12:00:00Z"}};
    // The three items start as copies of one object, so their totals are set afterwards: 150, 75
    // and 0 cents appear as $1.50, $0.75 and $0.00.
    bill["cpu"]["totalCents"] = 150;
    bill["memory"]["totalCents"] = 75;
    bill["egress"]["totalCents"] = 0;
    platform->respondTo("getUsageBillBreakdown", {{"ws", slug}}, {{"usageBillBreakdown", bill}});
  }
  // An empty project list is enough for the configured workspace to count as valid; an error on
  // this query makes it invalid.
  void answerProjects() {
    platform->respond("listProjects", {{"projectList", {{"nodes", sys::Json::array()}}}});
  }

  static sys::Json workspace(const std::string& slug, const std::string& role, bool isDefault) {
    return {{"id", "ws_" + slug},     {"name", slug}, {"slug", slug},
            {"isDefault", isDefault}, {"role", role}, {"createdAt", "2025-01-06T09:00:00Z"}};
  }
};

TEST_F(WhoamiTest, ShowsAccountConfigWorkspacesBillsAndGitHub) {
  answerAccount();
  // The longest slug, "side-project", sets the column at 12 characters. "team*" takes 5 of them,
  // so 7 blanks and the 2-blank gap stand before its role.
  answerWorkspaces({workspace("team", "owner", true), workspace("side-project", "member", false)});
  answerBill("team", 1234);
  // A bill that cannot be fetched drops the CPU and Bill lines of that workspace and nothing else:
  // the status stays 0 and stderr stays empty.
  platform->respondError("getUsageBillBreakdown", "forbidden");  // side-project's bill
  answerProjects();
  env.vars["ORVEX_API_URL"] = "https://api.example.test/graphql";
  InProcessResult r = run({"whoami"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");  // no hint line for this command
  // The block's lines without their frame and padding.
  EXPECT_EQ(r.out.substr(0, 4), "\n╭");
  // The corner takes three bytes and the two newlines one each, hence the last 5; the 4 above is
  // one newline and a corner.
  EXPECT_EQ(r.out.substr(r.out.size() - 5), "╯\n\n");
  EXPECT_EQ(framedLines(r.out),
            (std::vector<std::string>{
                "",
                "  Account",
                "",
                "  Email           ada@example.com",
                "  Plan            pro",
                "",
                "",
                "  Config",
                "  Workspace       (default)",
                "  Project         (default)",
                "  API URL         https://api.example.test/graphql",
                "  Config Valid    yes",
                "",
                "",
                "  Workspaces",
                "    team*         owner",
                "      CPU $1.50  Mem $0.75  Egress $0.00",
                "      Bill $12.34  Mar 1 – Mar 31",
                "    side-project  member",
                "",
                "  GitHub App      installed  deploy from GitHub repos",
                "  GitHub OAuth    connected (ada-gh)  agents can create GitHub repos",
                "  OAuth Scopes    repo, read:org",
                "",
            }));
}

TEST_F(WhoamiTest, SparseAccountWithoutWorkspacesOrGitHub) {
  // Empty values have different effects: the email row disappears, an empty plan reads "free", an
  // empty GitHub name leaves "connected" without parentheses, and an empty scope list removes its
  // row.
  answerAccount({{"email", ""},
                 {"subscriptionTier", ""},
                 {"hasGitHubApp", false},
                 {"githubUsername", ""},
                 {"githubScopes", sys::Json::array()}});
  answerWorkspaces(sys::Json::array());
  platform->respondError("listProjects", "workspace \"gone\" not found");
  // "account" leads to the same summary as "whoami", and the flags fill the Workspace and Project
  // rows in place of "(default)".
  InProcessResult r = run({"account", "-w", "gone", "--project", "api"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Email"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("│  Plan            free "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("│  Workspace       gone "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("│  Project         api "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("API URL"), std::string::npos) << r.out;
  // The failed project query does not fail the command. Its reason is shown beside "no", and the
  // status is still 0.
  EXPECT_NE(r.out.find("│  Config Valid    no  configured workspace \"gone\" is not usable: "),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Workspaces"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("│  GitHub App      not installed  install at orvex.cloud to deploy "
                       "GitHub repos"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("│  GitHub OAuth    connected  agents can create GitHub repos"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("OAuth Scopes"), std::string::npos) << r.out;

  answerAccount({{"hasGitHubOAuth", false}});
  platform->respondError("listWorkspaces", "boom");  // left out without a word
  answerProjects();
  r = run({"whoami"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(
      r.out.find("│  GitHub OAuth    not connected  connect to let agents create GitHub repos"),
      std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Workspaces"), std::string::npos) << r.out;
  // Bills are asked for by workspace, so without a list there is nothing to ask.
  EXPECT_EQ(platform->sent("getUsageBillBreakdown").size(), 0u);
}

// The column is as wide as the longest slug; the default workspace's marker, with its styling
// codes, is part of that workspace's padded text, so its role can stand further right.
TEST_F(WhoamiTest, TheDefaultMarkerIsPartOfItsWorkspacesPaddedText) {
  for (term::ColorLevel level : {term::ColorLevel::None, term::ColorLevel::TrueColor}) {
    colorLevel = level;
    const term::Palette palette(level);
    const std::string marker = palette.dim("*");
    // Both orders are needed: with the default on the longest slug the marker goes past the
    // column, with it on the short one the marker uses up padding.
    for (auto [first, second] : {std::pair{"longest", "ab"}, std::pair{"ab", "longest"}}) {
      answerAccount();
      answerWorkspaces({workspace(first, "owner", true), workspace(second, "member", false)});
      answerBill(first, 0);
      answerBill(second, 0);
      answerProjects();
      InProcessResult r = run({"whoami"});
      ASSERT_EQ(r.status, 0) << r.err;
      // Seven is the length of "longest". The length is passed in by the caller, and for the
      // default workspace it counts the marker's styling bytes too. Without colour "ab*" has
      // length 3 and gets 4 blanks, while "longest*" has 8 and gets none.
      auto padded = [](std::string text, size_t length) {
        return text + std::string(length < 7 ? 7 - length : 0, ' ');
      };
      std::string defaultLine = padded(first + marker, std::string(first).size() + marker.size()) +
                                "  " + palette.dim("owner");
      std::string otherLine =
          padded(second, std::string(second).size()) + "  " + palette.dim("member");
      EXPECT_NE(r.out.find("    " + defaultLine), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("    " + otherLine), std::string::npos) << r.out;
    }
  }
  colorLevel = term::ColorLevel::None;
  // Without colour: the marker's column is the only difference.
  answerAccount();
  answerWorkspaces({workspace("longest", "owner", true), workspace("ab", "member", false)});
  answerBill("longest", 0);
  answerBill("ab", 0);
  answerProjects();
  std::vector<std::string> lines = framedLines(run({"whoami"}).out);
  // "longest*" is one over the column, so its role starts one place further right than the role of
  // "ab", which is padded to 7.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    longest*  owner"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    ab       member"), lines.end());
}

TEST_F(WhoamiTest, JSONDocument) {
  answerAccount();
  answerWorkspaces({workspace("team", "owner", true), workspace("side", "member", false)});
  answerBill("team", 1234);
  platform->respondError("getUsageBillBreakdown", "forbidden");
  answerProjects();
  // Setting the workspace in the environment is what makes "sources" name "env" for it and puts
  // "team" into the validation entry.
  env.vars["ORVEX_WORKSPACE"] = "team";
  InProcessResult r = run({"whoami", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  sys::Json doc = sys::Json::parse(r.out);
  std::vector<std::string> keys;
  for (const auto& [key, value] : doc.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"account", "billing", "config", "workspaces"}));
  // The first key is "id", and "memory" for a bill further down, although both objects have keys
  // that sort earlier. The document keeps the platform's field order instead of sorting it.
  EXPECT_EQ(doc["account"].begin().key(), "id");
  EXPECT_EQ(doc["account"]["githubScopes"], sys::Json({"repo", "read:org"}));
  ASSERT_EQ(doc["billing"].size(), 1u);  // the failed bill is left out
  EXPECT_EQ(doc["billing"]["team"]["currentBillCents"], 1234);
  EXPECT_EQ(doc["billing"]["team"].begin().key(), "memory");
  // Addresses that are not configured appear as empty strings and are not left out, unlike the API
  // URL row of the text summary.
  EXPECT_EQ(doc["config"], sys::Json::parse(R"({"api_url": "", "oauth_url": "", "project": "",
                                 "sources": {"api_key": "env", "workspace": "env"},
                                 "validation": {"workspace": "team", "valid": true},
                                 "web_url": "", "workspace": "team"})"));
  EXPECT_EQ(doc["workspaces"].size(), 2u);
  EXPECT_EQ(doc["workspaces"][1]["slug"], "side");

  // No workspaces: the list, no billing; failed list: neither.
  answerAccount();
  answerWorkspaces(sys::Json::array());
  answerProjects();
  doc = sys::Json::parse(run({"whoami", "--json"}).out);
  EXPECT_EQ(doc["workspaces"], sys::Json::array());
  // Billing is missing altogether when there are no workspaces, while the empty workspace list is
  // still written. A reader can thus tell an empty list from a failed one, which has no
  // "workspaces" key.
  EXPECT_FALSE(doc.contains("billing"));

  answerAccount();
  platform->respondError("listWorkspaces", "boom");
  answerProjects();
  doc = sys::Json::parse(run({"whoami", "--json"}).out);
  EXPECT_FALSE(doc.contains("workspaces"));
  EXPECT_FALSE(doc.contains("billing"));
}

TEST_F(WhoamiTest, AccountFailuresEndTheRunWithNothingElse) {
  platform->respondError("getAccountStatus", "token revoked");
  // The workspace list would be enough to ask for a bill, so the count of zero below shows that
  // the account failure stops the run first.
  answerWorkspaces({workspace("team", "owner", true)});
  answerProjects();  // the context check goes along with the first requests
  InProcessResult r = run({"whoami"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "  ✕ input: token revoked\n\n");
  EXPECT_EQ(platform->sent("getUsageBillBreakdown").size(), 0u);

  // A successful answer with a null account is a failure too. It has no platform message to pass
  // on, so the command supplies its own, in JSON because of the flag.
  platform->respond("getAccountStatus", {{"accountStatus", nullptr}});
  answerWorkspaces(sys::Json::array());
  answerProjects();
  r = run({"whoami", "--json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "{\"error\":\"Could not fetch account\"}\n");
}

TEST(WhoamiHelpersTest, FormatCentsAndShortDate) {
  using cmd::formatCents;
  // Cents are padded to two digits, so 5 gives "$0.05". A negative amount has its sign after the
  // dollar and none on the cents.
  EXPECT_EQ(formatCents(1234), "$12.34");
  EXPECT_EQ(formatCents(0), "$0.00");
  EXPECT_EQ(formatCents(5), "$0.05");
  EXPECT_EQ(formatCents(-1234), "$-12.34");
  // The smallest 64-bit value has no positive counterpart in the same type, so a formatter that
  // simply negates its argument would overflow here.
  EXPECT_EQ(formatCents(INT64_MIN), "$-92233720368547758.08");
  EXPECT_EQ(cmd::shortDate("2025-03-07T12:00:00.123Z"), "Mar 7");
  // Text that is not a date comes back unchanged.
  EXPECT_EQ(cmd::shortDate("soon"), "soon");
  // Every RFC 3339 year, also those a nanosecond count since 1970 cannot hold.
  ScopedTZ tz("UTC");
  EXPECT_EQ(cmd::shortDate("0001-01-01T12:00:00Z"), "Jan 1");
  EXPECT_EQ(cmd::shortDate("2300-06-01T00:00:00Z"), "Jun 1");
  // With its offset this is 22:59:59 UTC, still the last day of the year in the zone set above.
  EXPECT_EQ(cmd::shortDate("9999-12-31T23:59:59+01:00"), "Dec 31");
}

// Two hundred workspaces: every bill is on its way from the one calling thread, at most a
// hundred at once, answered out of order, and each printed under its own workspace.
TEST_F(WhoamiTest, BillsOfManyWorkspacesGoOutTogetherWithoutAThreadEach) {
  constexpr int kWorkspaces = 200;
  answerAccount();
  sys::Json list = sys::Json::array();
  for (int i = 1; i <= kWorkspaces; ++i) {
    std::string slug = "ws-" + std::to_string(i);
    list.push_back(workspace(slug, "owner", i == 1));
    // Every workspace gets its own amount, i cents, so a bill printed under the wrong workspace
    // changes the sequence checked at the end.
    answerBill(slug, i);
  }
  answerWorkspaces(list);
  answerProjects();
  platform->answerLate = true;
  std::size_t threadsBefore = 0;
  // Linux lists one entry here for each thread of the process. Counting before the run includes
  // the threads that are already there, so the later comparison asks just that the command adds
  // none.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++threadsBefore;
  }

  InProcessResult r = run({"whoami"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_LE(platform->mostThreads(), threadsBefore);
  // Every bill in one wave: the server decides how many one connection carries at once.
  EXPECT_EQ(platform->mostInFlight(), static_cast<std::size_t>(kWorkspaces));
  std::vector<std::string> bills;
  for (const std::string& line : framedLines(r.out)) {
    std::size_t bill = line.find("Bill ");
    // Cuts from "Bill " up to the two blanks before the period, so "Bill $0.01  Mar 1 – Mar 31"
    // becomes "Bill $0.01".
    if (bill != std::string::npos) bills.push_back(line.substr(bill, line.find("  Mar") - bill));
  }
  // Must hold before the loop, which indexes the vector up to the last workspace.
  ASSERT_EQ(bills.size(), static_cast<std::size_t>(kWorkspaces));
  for (int i = 1; i <= kWorkspaces; ++i) {
    // The list order has to survive late answers: position 0 holds "Bill $0.01" and position 199
    // holds "Bill $2.00".
    EXPECT_EQ(bills[i - 1], "Bill " + cmd::formatCents(i)) << i;
  }
}

}  // namespace
}  // namespace orvex::testsupport
