// `orvex whoami` as a process against the emulator: the bills of several workspaces fetched
// at once, answered out of order, one of them failing, in human and JSON form.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/emulator.h"
#include "support/process.h"
#include "term/timefmt.h"

namespace orvex::testsupport {
namespace {

// One user in four workspaces, each with a bill of its own amount; w2 is the default.
sys::Json fourWorkspaces() {
  // The default is w2 and not the first entry, so the tests can tell the starred default from mere
  // position.
  sys::Json seed = sys::Json::parse(R"({
    "now": "2025-03-11T12:00:00Z",
    "users": [{"id": "u1", "username": "ada", "email": "ada@example.com",
               "subscriptionTier": "team", "defaultWorkspace": "w2",
               "apiKeys": ["orx_test_ada"]}]})");
  sys::Json workspaces = sys::Json::array();
  // Bills run 100, 200, 300 and 400 cents for w1 to w4, so an amount in the output names its
  // workspace: "Bill $3.00" can only be w3's.
  int cents = 100;
  for (const char* slug : {"w1", "w2", "w3", "w4"}) {
    workspaces.push_back(
        {{"slug", slug},
         {"name", slug},
         {"members", {{{"user", "u1"}, {"role", "owner"}}}},
         {"projects", {{{"slug", "default"}, {"name", "Default"}, {"default", true}}}},
         {"billing", {{"currentBillCents", cents}}}});
    cents += 100;
  }
  seed["workspaces"] = workspaces;
  return seed;
}

class WhoamiE2ETest : public EmulatorTest {
 protected:
  // The base SetUp resets to the start-up seed first, then this seed replaces it. If the base
  // fails, the macro returns here, before emulator() dereferences an emulator that was never
  // created.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EmulatorTest::SetUp());
    emulator().reset(fourWorkspaces());
  }
  // runOrvex applies this after the emulator's own variables, so orvex runs as ada whatever key
  // the reset reported.
  const Env key = {{"ORVEX_API_KEY", "orx_test_ada"}};

  // The earlier workspaces answer last; w3's bill fails.
  void answerOutOfOrder() const {
    // The delays come to 600 ms for w1, 400 for w2 and 200 for w4, the reverse of the workspace
    // order. The w3 fault below has no delay of its own.
    int latency = 600;
    for (const char* slug : {"w1", "w2", "w4"}) {
      emulator().injectFault({{"operation", "getUsageBillBreakdown"},
                              {"variables", {{"ws", slug}}},
                              {"latencyMs", latency}});
      latency -= 200;
    }
    emulator().injectFault({{"operation", "getUsageBillBreakdown"},
                            {"variables", {{"ws", "w3"}}},
                            {"status", 500},
                            {"body", "overloaded"}});
  }
};

TEST_F(WhoamiE2ETest, BillsKeepTheWorkspaceOrderWhateverOrderTheyArriveIn) {
  answerOutOfOrder();
  ProcessResult r = runOrvex({"whoami"}, key);
  // One failed bill must neither change the exit code nor put anything on standard error.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  size_t w1 = r.out.find("│    w1  ");
  size_t bill1 = r.out.find("Bill $1.00");
  size_t w2 = r.out.find("│    w2* ");
  size_t bill2 = r.out.find("Bill $2.00");
  size_t w3 = r.out.find("│    w3  ");
  size_t w4 = r.out.find("│    w4  ");
  size_t bill4 = r.out.find("Bill $4.00");
  // Checking the last position is enough to guard the chain below. npos is the largest size_t, so
  // an earlier text that is missing would fail its own "less than" comparison.
  ASSERT_NE(bill4, std::string::npos) << r.out;
  EXPECT_TRUE(w1 < bill1 && bill1 < w2 && w2 < bill2 && bill2 < w3 && w3 < w4 && w4 < bill4)
      << r.out;
  EXPECT_EQ(r.out.find("Bill $3.00"), std::string::npos) << r.out;  // w3 shows only its role
  EXPECT_NE(r.out.find("│  Plan            team "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("│  Config Valid    yes "), std::string::npos) << r.out;

  // All four bills were asked for before the slowest answer (600 ms) came back.
  sys::Json bills = emulator().requests("getUsageBillBreakdown");
  // This must stop the test on a mismatch, because arrival(3) reads the fourth entry.
  ASSERT_EQ(bills.size(), 4u);
  auto arrival = [&](size_t i) { return *term::parseRFC3339(bills[i]["time"].get<std::string>()); };
  // The recorded requests come oldest first. Had orvex waited for w1's answer before asking for
  // the others, the first and last arrivals would lie at least 600 ms apart, over the 500 allowed
  // here.
  EXPECT_LT(arrival(3) - arrival(0), std::chrono::milliseconds(500));
  sys::Json counters = emulator().counters();
  // Four also means that w3's 500 is not retried, since a second attempt would make it five.
  EXPECT_EQ(counters["operations"]["getUsageBillBreakdown"], 4);
  EXPECT_EQ(counters["operations"]["getAccountStatus"], 1);
  EXPECT_EQ(counters["operations"]["listWorkspaces"], 1);
  EXPECT_EQ(counters["operations"]["listProjects"], 1);
}

TEST_F(WhoamiE2ETest, JSONHoldsTheBillsThatArrivedKeyedBySlug) {
  answerOutOfOrder();
  // The flag names w4 while the account's default is w2, so the output has to keep the chosen and
  // the default workspace apart.
  ProcessResult r = runOrvex({"whoami", "--json", "-w", "w4"}, key);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  sys::Json doc = sys::Json::parse(r.out);
  EXPECT_EQ(doc["account"]["username"], "ada");
  // The failed bill is left out altogether, not written as null or zero, so three entries remain
  // of four workspaces.
  ASSERT_EQ(doc["billing"].size(), 3u) << r.out;
  EXPECT_EQ(doc["billing"]["w1"]["currentBillCents"], 100);
  EXPECT_EQ(doc["billing"]["w4"]["currentBillCents"], 400);
  EXPECT_FALSE(doc["billing"].contains("w3"));
  EXPECT_EQ(doc["config"]["workspace"], "w4");
  EXPECT_EQ(doc["config"]["sources"]["workspace"], "flag");
  EXPECT_EQ(doc["config"]["validation"]["valid"], true);
  ASSERT_EQ(doc["workspaces"].size(), 4u);
  // Index 1 is w2, which stays the default although the run was pointed at w4.
  EXPECT_EQ(doc["workspaces"][1]["isDefault"], true);
}

TEST_F(WhoamiE2ETest, AFailedAccountRequestEndsTheRun) {
  emulator().injectFault({{"operation", "getAccountStatus"},
                          {"status", 401},
                          {"body", {{"errors", {{{"message", "invalid API key"}}}}}}});
  ProcessResult r = runOrvex({"whoami"}, key);
  EXPECT_EQ(r.exitCode, 1);
  // Nothing may reach standard output before the account request has succeeded, or a partial
  // report would precede the error.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("  ✕ "), std::string::npos) << r.err;
  // The fallback of 0 covers counters that hold no entry for an operation nobody sent. No bill may
  // be requested once the account is refused.
  EXPECT_EQ(emulator().counters()["operations"].value("getUsageBillBreakdown", 0), 0);
}

// A refused key is named as such, whichever command met it; other failures get no such hint.
TEST_F(WhoamiE2ETest, ARejectedKeyIsNamedWithHowToLogInAgain) {
  // This key is not among the seed's apiKeys, so the emulator itself refuses it and no fault is
  // needed.
  const Env badKey = {{"ORVEX_API_KEY", "orx_test_revoked"}};
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"whoami"}, std::vector<std::string>{"service"}}) {
    ProcessResult r = runOrvex(args, badKey);
    EXPECT_EQ(r.exitCode, 1) << args[0];
    EXPECT_NE(r.err.find("returned error 401: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Hint: the platform rejected the API key"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("  Log in again: orvex login\n"), std::string::npos) << r.err;
  }
  // The counterexample: the same request fails with 500 under a valid key, so the hint must depend
  // on the kind of failure and not on the failing command.
  emulator().injectFault(
      {{"operation", "getAccountStatus"}, {"status", 500}, {"body", "overloaded"}});
  ProcessResult other = runOrvex({"whoami"}, key);
  EXPECT_EQ(other.exitCode, 1);
  EXPECT_EQ(other.err.find("Hint:"), std::string::npos) << other.err;
  // With --json the hint stays off standard error even though the key is refused.
  ProcessResult json = runOrvex({"whoami", "--json"}, badKey);
  EXPECT_EQ(json.err.find("Hint:"), std::string::npos) << json.err;

  // A 200 answer whose error carries the code, here the context check's own: the text shown
  // does not include the code, the hint still follows.
  emulator().injectFault(
      {{"operation", "listProjects"},
       {"errors", {{{"message", "key expired"}, {"extensions", {{"code", "UNAUTHENTICATED"}}}}}}});
  ProcessResult coded = runOrvex({"service"}, key);
  EXPECT_EQ(coded.exitCode, 1);
  EXPECT_NE(coded.err.find("key expired"), std::string::npos) << coded.err;
  EXPECT_NE(coded.err.find("  Log in again: orvex login\n"), std::string::npos) << coded.err;
}

}  // namespace
}  // namespace orvex::testsupport
