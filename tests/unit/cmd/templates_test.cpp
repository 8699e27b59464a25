// The template commands run in-process against a fake platform: the catalogue, one template's
// details, and a deployment with its variables from flags and prompts.
#include <gtest/gtest.h>

#include "cmd/templates.h"
#include "support/in_process.h"

namespace orvex::testsupport {
namespace {

sys::Json postgres() {
  return {
      {"slug", "postgres"},
      {"name", "PostgreSQL"},
      {"description", "Managed PostgreSQL"},
      {"tags", {"database", "sql"}},
      {"variables",
       {{{"key", "database_name"},
         {"type", "string"},
         {"name", "Database name"},
         {"description", "First database"},
         {"required", true},
         {"defaultValue", "app"}},
        {{"key", "password"}, {"type", "password"}, {"name", "Password"}, {"required", true}},
        {{"key", "storage_gi"}, {"type", "number"}, {"required", false}}}},
      {"services",
       {{{"key", "postgres"}, {"image", "postgres:16"}, {"memory", "512Mi"}, {"vcpus", "0.5"}}}},
      {"outputs", {{{"key", "url"}, {"label", "Connection URL"}, {"sensitive", true}}}}};
}

sys::Json catalogue(std::vector<sys::Json> templates) {
  return {{"templateList", templates}};
}

class TemplateCommandsTest : public InProcessTest {
 protected:
  void expectCatalogue(sys::Json answer = catalogue({postgres()})) {
    platform->respondTo("listTemplates", {{"search", nullptr}}, std::move(answer));
  }
};

TEST(TemplateTruncateTest, CutsBytesButNeverACharacter) {
  std::string fifty(50, 'a');
  EXPECT_EQ(cmd::truncate(fifty, 50), fifty);
  EXPECT_EQ(cmd::truncate(fifty + "b", 50), std::string(49, 'a') + "…");
  // "é" is two bytes: 48 of "a" and one "é" fill 50 bytes whole; one more byte cuts before it.
  std::string accented = std::string(48, 'a') + "é";
  EXPECT_EQ(cmd::truncate(accented, 50), accented);
  EXPECT_EQ(cmd::truncate(accented + "x", 50), std::string(48, 'a') + "…");
  EXPECT_EQ(cmd::truncate("€€", 4), "€…");
  EXPECT_EQ(cmd::truncate("€€", 3), "…");  // the cut at byte 2 backs off to the first "€"
}

TEST_F(TemplateCommandsTest, CatalogueForms) {
  sys::Json redis = {{"slug", "redis"}, {"name", "Redis"}, {"description", std::string(51, 'd')}};
  platform->respondTo("listTemplates", {{"search", "data"}}, catalogue({postgres(), redis}));
  InProcessResult r = run({"template", "data"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("\n  Deploy pre-configured stacks with a single command.\n\n╭", 0), 0u)
      << r.out;
  EXPECT_NE(r.out.find("│ postgres  │ PostgreSQL  │ Managed PostgreSQL"), std::string::npos);
  EXPECT_NE(r.out.find("│ database, sql  │"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(std::string(49, 'd') + "…  │"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("╯\n  2 templates\n\n"
                       "  orvex template info <slug>        View template details and variables\n"
                       "  orvex template deploy <slug>      Deploy a template\n\n"),
            std::string::npos)
      << r.out;

  expectCatalogue();
  r = run({"templates"});
  EXPECT_NE(r.out.find("  1 template\n"), std::string::npos) << r.out;

  platform->respond("listTemplates", catalogue({}));
  r = run({"template", "nothing"});
  EXPECT_EQ(r.out, "  No templates found\n");

  expectCatalogue();
  r = run({"template", "--json"});
  sys::Json list = sys::parseJSON(r.out);
  EXPECT_EQ(list[0]["outputs"][0]["label"], "Connection URL");
  EXPECT_EQ(list[0].begin().key(), "slug");
}

TEST_F(TemplateCommandsTest, InfoShowsVariablesServicesAndExamples) {
  expectCatalogue();
  InProcessResult r = run({"template", "info", "postgres"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {
           "│  Slug            postgres ",
           "│  Tags            database, sql ",
           "│  Variables ",
           "│    database_name      string, required — Database name ",
           "│                       default: app ",
           "│    password           password, required — Password ",
           "│    storage_gi         number ",
           "│    postgres           postgres:16  512Mi  0.5 vCPU ",
       }) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
  EXPECT_EQ(r.out.find("Connection URL"), std::string::npos);  // outputs are for JSON only
  EXPECT_NE(r.out.find("╯\n\n  orvex template deploy postgres --name mypostgres\n"
                       "  orvex template deploy postgres --name mypostgres --var "
                       "database_name=app\n\n"),
            std::string::npos)
      << r.out;

  // No variables: one example; a first variable without default: "value".
  sys::Json bare = {{"slug", "bare"}, {"name", "Bare"}};
  sys::Json noDefault = {{"slug", "nodef"}, {"variables", {{{"key", "k"}, {"type", "string"}}}}};
  platform->respond("listTemplates", catalogue({bare}));
  r = run({"template", "info", "bare"});
  EXPECT_NE(r.out.find("  orvex template deploy bare --name mybare\n\n"), std::string::npos);
  EXPECT_EQ(r.out.find("--var"), std::string::npos);
  EXPECT_EQ(r.out.find("Variables"), std::string::npos);
  platform->respond("listTemplates", catalogue({noDefault}));
  r = run({"template", "info", "nodef"});
  EXPECT_NE(r.out.find("--name mynodef --var k=value\n"), std::string::npos) << r.out;

  expectCatalogue();
  r = run({"template", "info", "postgres", "--json"});
  EXPECT_EQ(sys::parseJSON(r.out)["slug"], "postgres");
}

TEST_F(TemplateCommandsTest, UnknownTemplatesAreNotFound) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"template", "info", "Postgres"},
       }) {
    expectCatalogue();
    InProcessResult r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("  ✕ Template \"Postgres\" not found\n"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace orvex::testsupport
