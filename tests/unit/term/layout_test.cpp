#include "term/layout.h"

#include <gtest/gtest.h>

#include <sstream>

#include "term/width.h"

namespace orvex::term {
namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(StyledTable, LaysOutByDisplayWidthAndPadsRaggedRows) {
  const Palette plain;
  std::string table = styledTable(plain, {"NAME", "SLUG"}, {{"日本", "jp", "extra"}, {"a"}});
  EXPECT_EQ(table,
            "╭───────┬───────┬────────╮\n"
            "│ NAME  │ SLUG  │        │\n"
            "├───────┼───────┼────────┤\n"
            "│ 日本  │ jp    │ extra  │\n"
            "│ a     │       │        │\n"
            "╰───────┴───────┴────────╯");
}

TEST(StyledTable, EdgeShapes) {
  const Palette plain;
  EXPECT_EQ(styledTable(plain, {}, {}), "");
  // Headers only: no rule under them.
  EXPECT_EQ(styledTable(plain, {"A"}, {}), "╭────╮\n│ A  │\n╰────╯");
  // Rows only: no header row.
  EXPECT_EQ(styledTable(plain, {}, {{"x", "yy"}}), "╭────┬─────╮\n│ x  │ yy  │\n╰────┴─────╯");
  // A cell with a line break makes its row two lines tall.
  EXPECT_EQ(styledTable(plain, {"K", "V"}, {{"k", "one\ntwo"}}),
            "╭────┬──────╮\n"
            "│ K  │ V    │\n"
            "├────┼──────┤\n"
            "│ k  │ one  │\n"
            "│    │ two  │\n"
            "╰────┴──────╯");
}

TEST(StyledTable, ColouredCellsKeepAlignment) {
  const Palette colour(ColorLevel::TrueColor);
  std::string cell = colour.accent("●") + " active";
  std::string table =
      styledTable(colour, {"NAME", "STATUS"}, {{"api", cell}, {"worker-long", "x"}});
  // Header text bold in #64748B, borders in #475569.
  EXPECT_NE(table.find("\x1b[1m\x1b[38;2;100;116;139mNAME\x1b[0m"), std::string::npos);
  EXPECT_EQ(table.rfind("\x1b[38;2;71;85;105m╭", 0), 0u);
  auto rendered = lines(table);
  ASSERT_EQ(rendered.size(), 6u);
  for (const auto& line : rendered) EXPECT_EQ(displayWidth(line), displayWidth(rendered[0]));
  EXPECT_EQ(stripEscapes(rendered[3]), "│ api          │ ● active  │");
}

TEST(BoxStyle, FramesWithPaddingAtWidestLine) {
  const Palette plain;
  EXPECT_EQ(boxStyle.render(plain, "Title\n\nkey  日本語"),
            "╭───────────────╮\n"
            "│               │\n"
            "│  Title        │\n"
            "│               │\n"
            "│  key  日本語  │\n"
            "│               │\n"
            "╰───────────────╯");
}

}  // namespace
}  // namespace orvex::term
