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

// A long listing's table from views of its cells: rows of plain, wide, styled and multi-line
// cells line up across the buffer's pieces, and each cell's text appears as given.
TEST(WriteTable, LongTablesFromViewsLineUpAcrossPieces) {
  const Palette colour(ColorLevel::TrueColor);
  const std::string styled = colour.accent("●") + " active";
  const std::string wide = "日本語テキスト";
  const std::string tall = "one\ntwo";
  std::vector<std::string> names;
  for (int i = 0; i < 4000; ++i) names.push_back("name-" + std::to_string(i));
  std::vector<std::string_view> cells;
  for (int i = 0; i < 4000; ++i) {
    cells.push_back(names[static_cast<std::size_t>(i)]);
    cells.push_back(i % 3 == 0 ? std::string_view(wide) : std::string_view(styled));
    cells.push_back(i % 1000 == 7 ? std::string_view(tall) : std::string_view());
  }
  std::ostringstream out;
  writeTable(out, colour, {"NAME", "STATUS", "NOTE"}, cells);
  const std::string table = out.str();
  ASSERT_GT(table.size(), 4 * 65536u);
  auto rendered = lines(table);
  ASSERT_EQ(rendered.size(), 4000u + 4 + 4);
  const int width = displayWidth(rendered[0]);
  for (const auto& line : rendered) ASSERT_EQ(displayWidth(line), width) << line;
  EXPECT_EQ(stripEscapes(rendered[1]), "│ NAME       │ STATUS          │ NOTE  │");
  EXPECT_EQ(stripEscapes(rendered[3]), "│ name-0     │ 日本語テキスト  │       │");
  EXPECT_EQ(stripEscapes(rendered[4]), "│ name-1     │ ● active        │       │");
  EXPECT_EQ(stripEscapes(rendered[10]), "│ name-7     │ ● active        │ one   │");
  EXPECT_EQ(stripEscapes(rendered[11]), "│            │                 │ two   │");
  EXPECT_NE(rendered[4].find(styled), std::string::npos);
  EXPECT_EQ(stripEscapes(rendered[4006]), "│ name-3999  │ 日本語テキスト  │       │");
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
