#include "term/print.h"
#include "sys/json.h"
#include "term/print_json.h"
#include "term/text.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "term/width.h"

namespace orvex::term {
namespace {

TEST(Printers, SuccessKvAndFooter) {
  const Palette plain;
  std::ostringstream out;
  success(out, plain, "Project created: web (web-1)");
  kv(out, plain, "Status", "active");
  kv(out, plain, "A-twenty-char-key-xx", "v");  // longer than the column: kept whole
  kv(out, plain, "日本", "wide");
  tableFooter(out, plain, 1, "service");
  tableFooter(out, plain, 0, "project");
  tableFooter(out, plain, 3, "project");
  EXPECT_EQ(out.str(),
            "  ✓ Project created: web (web-1)\n"
            "  Status          active\n"
            "  A-twenty-char-key-xx  v\n"
            "  日本            wide\n"
            "  1 service\n"
            "  0 projects\n"
            "  3 projects\n");
}

TEST(Printers, StyledWhenColourIsOn) {
  const Palette colour(ColorLevel::TrueColor);
  std::ostringstream out;
  success(out, colour, "done");
  kv(out, colour, "Key", "value");
  EXPECT_EQ(out.str(),
            "\x1b[38;2;16;185;129m  ✓ \x1b[0mdone\n"
            "  \x1b[38;2;100;116;139mKey           \x1b[0m  value\n");
}

TEST(RenderStatus, GlyphAndColourFromTable) {
  {
    const Palette colour(ColorLevel::TrueColor);
    EXPECT_EQ(renderStatus(colour, "Running"), "\x1b[38;2;16;185;129m● Running\x1b[0m");
    EXPECT_EQ(renderStatus(colour, "DECLINED"), "\x1b[38;2;244;63;94m○ DECLINED\x1b[0m");
    EXPECT_EQ(renderStatus(colour, "sleeping"), "sleeping");
    EXPECT_EQ(renderStatus(colour, ""), "");
  }
  const Palette plain;
  EXPECT_EQ(renderStatus(plain, "building"), "◐ building");
  EXPECT_EQ(renderStatus(plain, "queued"), "○ queued");
}

// Every glyph keeps table columns aligned and every colour parses; lookups ignore case.
TEST(RenderStatus, TableEntriesAreDrawableAndFoundInAnyCase) {
  for (const auto& [word, def] : statusTable) {
    EXPECT_EQ(displayWidth(def.dot), 1) << word;
    // parseHex returns RGB{} for malformed text, so this also rules out plain black as a status
    // colour.
    EXPECT_FALSE(parseHex(def.color) == RGB{}) << word;  // a real colour, not the fallback
    EXPECT_EQ(word, lowerASCII(word));                   // stored as the lookup expects
  }
  // Has to be an ASSERT, because the next line dereferences the pointer.
  ASSERT_NE(findStatus("Provisioning"), nullptr);
  EXPECT_EQ(findStatus("Provisioning")->color, "#06B6D4");
  EXPECT_EQ(findStatus("unknown"), nullptr);
}

TEST(DetailBlock, TitleBlankLineThenLinesInBox) {
  const Palette plain;
  Detail d = newDetail(plain, "myapi");
  d.kv("Status", "● active").section("Ports").line("8080/tcp").blank();
  EXPECT_EQ(d.String(),
            "╭────────────────────────────╮\n"
            "│                            │\n"
            "│  myapi                     │\n"
            "│                            │\n"
            "│  Status          ● active  │\n"
            "│                            │\n"
            "│  Ports                     │\n"
            "│  8080/tcp                  │\n"
            "│                            │\n"
            "│                            │\n"
            "╰────────────────────────────╯");
}

TEST(DetailBlock, StylesTitleKeysAndSections) {
  const Palette colour(ColorLevel::Ansi256);
  Detail d = newDetail(colour, "T");
  d.kv("K", "v").section("S");
  std::string s = d.String();
  EXPECT_NE(s.find(colour.title("T")), std::string::npos);
  EXPECT_NE(s.find(colour.dim(padRight("K", kKeyWidth)) + "  v"), std::string::npos);
  EXPECT_NE(s.find(colour.bold("S")), std::string::npos);
}

struct Record {
  std::string zeta;
  std::string alpha;
};
void writeJSON(sys::JSONWriter& out, const Record& r) {
  out.beginObject();
  out.key("zeta");
  out.string(r.zeta);
  out.key("alpha");
  out.string(r.alpha);
  out.endObject();
}

TEST(PrintJSON, IndentsEscapesAndKeepsFieldOrder) {
  std::ostringstream out;
  printJSON(out, std::vector<Record>{{"<b>", "a&b"}});
  EXPECT_EQ(out.str(),
            "[\n"
            "  {\n"
            "    \"zeta\": \"\\u003cb\\u003e\",\n"
            "    \"alpha\": \"a\\u0026b\"\n"
            "  }\n"
            "]\n");

  out.str("");
  printJSON(out, nlohmann::json{{"z", 1}, {"m", nullptr}});
  EXPECT_EQ(out.str(), "{\n  \"m\": null,\n  \"z\": 1\n}\n");

  out.str("");
  printJSON(out, sys::Json::object({{"deleted", true}, {"slug", "x"}}));
  EXPECT_EQ(out.str(), "{\n  \"deleted\": true,\n  \"slug\": \"x\"\n}\n");

  out.str("");
  printJSON(out, std::vector<sys::Json>{{{"a", 1}}, sys::Json::array()});
  EXPECT_EQ(out.str(), "[\n  {\n    \"a\": 1\n  },\n  []\n]\n");
}

}  // namespace
}  // namespace orvex::term
