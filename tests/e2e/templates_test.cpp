// Templates as a process against the emulator: the catalogue, one template's details, and
// deployments with variables from flags, from a pipe and typed at a terminal, human and JSON.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/emulator.h"
#include "support/process.h"

namespace orvex::testsupport {
namespace {

using Ops = std::vector<std::string>;

class TemplatesTest : public EmulatorTest {
 protected:
  // Runs orvex and returns the GraphQL operations it sent, in order.
  Ops operationsOf(const std::vector<std::string>& args, ProcessResult& r, const Env& extra = {},
                   std::optional<std::string> input = std::nullopt) {
    emulator().control("DELETE", "requests");
    r = runOrvex(args, extra, std::move(input));
    Ops names;
    for (const sys::Json& request : emulator().requests()) {
      names.push_back(request.value("operationName", ""));
    }
    return names;
  }

  // The input object of the one deployTemplate request.
  sys::Json sentInput() const {
    sys::Json sent = emulator().requests("deployTemplate");
    EXPECT_EQ(sent.size(), 1u);
    return sent.empty() ? sys::Json() : sent[0]["variables"]["input"];
  }

  // The variables sent, as a map.
  sys::Json sentVariables() const {
    sys::Json values = sys::Json::object();
    for (const sys::Json& v : sentInput().value("variables", sys::Json::array())) {
      values[v["key"].get<std::string>()] = v["value"];
    }
    return values;
  }

  std::vector<std::string> serviceNames() const {
    std::vector<std::string> names;
    sys::Json state = emulator().state();
    for (const sys::Json& s : state["services"]) names.push_back(s["name"]);
    return names;
  }
};

TEST_F(TemplatesTest, TheCatalogueAndItsSearch) {
  ProcessResult r;
  EXPECT_EQ(operationsOf({"template"}, r), Ops{"listTemplates"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "  ▸ workspace=default\n");
  EXPECT_NE(r.out.find("│ SLUG "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("│ wordpress "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  3 templates\n"), std::string::npos) << r.out;
  EXPECT_EQ(emulator().requests("listTemplates")[0]["variables"]["search"], nullptr);

  EXPECT_EQ(operationsOf({"templates", "cache", "--json"}, r), Ops{"listTemplates"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(emulator().requests("listTemplates")[0]["variables"]["search"], "cache");
  sys::Json found = sys::Json::parse(r.out);
  ASSERT_EQ(found.size(), 1u) << r.out;
  EXPECT_EQ(found[0]["slug"], "redis");
  EXPECT_EQ(found[0]["outputs"][0]["label"], "Redis URL");

  r = runOrvex({"template", "no-such-thing"});
  EXPECT_EQ(r.out, "  No templates found\n");
}

TEST_F(TemplatesTest, InfoOfOneTemplate) {
  ProcessResult r;
  EXPECT_EQ(operationsOf({"template", "info", "wordpress"}, r), Ops{"listTemplates"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("site_title         string, required — Site title"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("                     default: admin@example.com"), std::string::npos);
  EXPECT_NE(r.out.find("db                 mysql:8  512Mi  0.5 vCPU"), std::string::npos);
  EXPECT_NE(r.out.find("  orvex template deploy wordpress --name mywordpress --var "
                       "site_title=value\n\n"),
            std::string::npos)
      << r.out;

  r = runOrvex({"template", "info", "redis", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(sys::Json::parse(r.out)["variables"][1]["options"].size(), 3u);

  EXPECT_EQ(operationsOf({"template", "info", "Redis"}, r), Ops{"listTemplates"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ Template \"Redis\" not found\n");
}

}  // namespace
}  // namespace orvex::testsupport
