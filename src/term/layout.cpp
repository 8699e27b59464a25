#include "term/layout.h"

#include <algorithm>
#include <cstddef>

#include "term/text.h"
#include "term/width.h"

namespace orvex::term {
namespace {

constexpr Style kHeaderStyle = Style().bold().foreground("#64748B");

std::string repeat(std::string_view piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

std::string spaces(int count) {
  return std::string(static_cast<std::size_t>(std::max(count, 0)), ' ');
}

}  // namespace

std::string BoxStyle::render(std::string_view content) const {
  std::vector<std::string_view> lines = splitLines(content);
  int width = 0;
  for (std::string_view line : lines) width = std::max(width, displayWidth(line));
  int inner = paddingLeft + width + paddingRight;

  std::string side = border.render("│");
  std::string blankLine = side + spaces(inner) + side;
  std::string out = border.render("╭" + repeat("─", inner) + "╮");
  for (int i = 0; i < paddingTop; ++i) out += "\n" + blankLine;
  for (std::string_view line : lines) {
    out += "\n" + side + spaces(paddingLeft) + padRight(line, width) + spaces(paddingRight) + side;
  }
  for (int i = 0; i < paddingBottom; ++i) out += "\n" + blankLine;
  out += "\n" + border.render("╰" + repeat("─", inner) + "╯");
  return out;
}

std::string styledTable(const std::vector<std::string>& headers,
                        const std::vector<std::vector<std::string>>& rows) {
  std::size_t columns = headers.size();
  for (const auto& row : rows) columns = std::max(columns, row.size());
  if (columns == 0) return "";

  constexpr int kPadLeft = 1, kPadRight = 2;
  std::vector<int> widths(columns, 0);
  auto measure = [&](const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      for (std::string_view line : splitLines(cells[c])) {
        widths[c] = std::max(widths[c], displayWidth(line));
      }
    }
  };
  measure(headers);
  for (const auto& row : rows) measure(row);

  auto rule = [&](std::string_view left, std::string_view middle, std::string_view right) {
    std::string line(left);
    for (std::size_t c = 0; c < columns; ++c) {
      if (c > 0) line += middle;
      line += repeat("─", kPadLeft + widths[c] + kPadRight);
    }
    line += right;
    return borderStyle.render(line);
  };
  std::string bar = borderStyle.render("│");
  // One table row: as many lines as its tallest cell.
  auto row = [&](const std::vector<std::string>& cells, const Style* style) {
    std::vector<std::vector<std::string_view>> cellLines(columns);
    std::size_t height = 1;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      cellLines[c] = splitLines(cells[c]);
      height = std::max(height, cellLines[c].size());
    }
    std::string out;
    for (std::size_t i = 0; i < height; ++i) {
      if (i > 0) out += '\n';
      out += bar;
      for (std::size_t c = 0; c < columns; ++c) {
        if (c > 0) out += bar;
        std::string text(i < cellLines[c].size() ? cellLines[c][i] : std::string_view());
        if (style != nullptr) text = style->render(text);
        out += spaces(kPadLeft) + padRight(text, widths[c]) + spaces(kPadRight);
      }
      out += bar;
    }
    return out;
  };

  std::string out = rule("╭", "┬", "╮");
  if (!headers.empty()) {
    out += "\n" + row(headers, &kHeaderStyle);
    if (!rows.empty()) out += "\n" + rule("├", "┼", "┤");
  }
  for (const auto& r : rows) out += "\n" + row(r, nullptr);
  out += "\n" + rule("╰", "┴", "╯");
  return out;
}

}  // namespace orvex::term
