// `orvex delete` against the emulator: the confirmation, the request byte for byte, and the
// service gone afterwards.
#include <string>

#include <gtest/gtest.h>

#include "sdk/operations.h"
#include "support/emulator.h"
#include "support/process.h"

namespace orvex::testsupport {
namespace {

class DeleteTest : public EmulatorTest {
 protected:
  // Asks the program itself for the service list. The closing quote is part of the search, so
  // "jobs" does not match a longer name that starts with it.
  bool exists(const std::string& name) const {
    ProcessResult r = runOrvex({"service", "--json", "-w", "demo"});
    return r.out.find("\"name\": \"" + name + "\"") != std::string::npos;
  }
};

TEST_F(DeleteTest, AsksAndDeletesOnlyOnY) {
  const std::string question = "Delete service jobs? This cannot be undone. [y/N] ";
  // Even "yes" is a refusal, as only the single letter counts; a bare Enter takes the default, N.
  // Cancelling is not an error, so the exit code is 0.
  for (const char* answer : {"yes\n", "\n"}) {
    SCOPED_TRACE(answer);
    ProcessResult r = runOrvex({"delete", "jobs", "-w", "demo"}, {}, std::string(answer));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, question + "  Cancelled\n");
  }
  // Standard input at its end (/dev/null) gives no answer: a script that forgot -y fails.
  ProcessResult unanswered = runOrvex({"delete", "jobs", "-w", "demo"});
  EXPECT_EQ(unanswered.exitCode, 1);
  EXPECT_EQ(unanswered.out, question + "\n");
  EXPECT_NE(unanswered.err.find("\n  ✕ No answer was read from standard input; pass --yes to "
                                "delete without asking\n"),
            std::string::npos)
      << unanswered.err;
  // Checked before the accepted run, so the single request counted later must be that run's.
  EXPECT_EQ(emulator().requests("deleteService").size(), 0u);
  EXPECT_TRUE(exists("jobs"));

  // Upper case and blanks around the letter are accepted.
  ProcessResult r =
      runOrvex({"delete", "jobs", "-w", "demo", "--project", "backend"}, {}, std::string(" Y \n"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind(question + "  ✓ ", 0), 0u) << r.out;
  std::string document;
  // Takes the query text from the SDK's own table, so the expected body follows it when it
  // changes.
  for (const sdk::OperationDocument& op : sdk::operationDocuments())
    if (std::string(op.name) == "deleteService") document = op.document;
  sys::Json sent = emulator().requests("deleteService");
  ASSERT_EQ(sent.size(), 1u);
  // Compared as raw text, so the order of the keys and the explicit nulls count too.
  EXPECT_EQ(sent[0]["body"], "{\"query\":" + sys::encodeJSON(sys::Json(document)) +
                                 R"(,"variables":{"name":"jobs","serviceId":null,)"
                                 R"("project":"backend","projectId":null,"ws":"demo"},)"
                                 R"("operationName":"deleteService"})");
  EXPECT_FALSE(exists("jobs"));
}

TEST_F(DeleteTest, NoQuestionUnderYesOrJSON) {
  ProcessResult r = runOrvex({"delete", "jobs", "-w", "demo", "-y"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("  ✓ ", 0), 0u) << r.out;

  r = runOrvex({"--json", "delete", "worker", "-w", "demo"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  sys::Json result = sys::Json::parse(r.out);
  EXPECT_EQ(result["name"], "worker");
  // Alphabetical order would put "name" first, so this pins the order in which the keys are
  // printed.
  EXPECT_EQ(result.begin().key(), "serviceId");

  // The service is already gone, so a second delete must fail and name it.
  r = runOrvex({"delete", "worker", "-w", "demo", "-y"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("worker"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orvex::testsupport
