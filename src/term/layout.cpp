#include "term/layout.h"

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <sstream>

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

  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about `"\n" + text` at -O3.
  std::string side = border.render("│");
  std::string blankLine = side + spaces(inner) + side;
  std::string out = border.render(std::string("╭") + repeat("─", inner) + "╮");
  for (int i = 0; i < paddingTop; ++i) (out += '\n') += blankLine;
  for (std::string_view line : lines) {
    (out += '\n') +=
        side + spaces(paddingLeft) + padRight(line, width) + spaces(paddingRight) + side;
  }
  for (int i = 0; i < paddingBottom; ++i) (out += '\n') += blankLine;
  (out += '\n') += border.render(std::string("╰") + repeat("─", inner) + "╯");
  return out;
}

namespace {

// Line `index` of a cell (lines end at "\n"); empty past its last line.
std::string_view cellLine(std::string_view cell, std::size_t index) {
  for (; index > 0; --index) {
    std::size_t end = cell.find('\n');
    if (end == std::string_view::npos) return {};
    cell.remove_prefix(end + 1);
  }
  return cell.substr(0, cell.find('\n'));
}

std::size_t lineCount(std::string_view cell) {
  return 1 + static_cast<std::size_t>(std::count(cell.begin(), cell.end(), '\n'));
}

}  // namespace

void writeTable(std::ostream& out, const std::vector<std::string>& headers,
                const std::vector<std::vector<std::string>>& rows) {
  std::size_t columns = headers.size();
  for (const auto& row : rows) columns = std::max(columns, row.size());
  if (columns == 0) return;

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
    out << borderStyle.render(line);
  };
  const std::string bar = borderStyle.render("│");
  // One table row: as many lines as its tallest cell. Each line is put together in `line`,
  // reused from row to row, and written in one piece.
  std::string line;
  auto row = [&](const std::vector<std::string>& cells, const Style* style) {
    std::size_t height = 1;
    for (const std::string& cell : cells) height = std::max(height, lineCount(cell));
    for (std::size_t i = 0; i < height; ++i) {
      line.assign(1, '\n');
      line += bar;
      for (std::size_t c = 0; c < columns; ++c) {
        if (c > 0) line += bar;
        std::string_view text = c < cells.size() ? cellLine(cells[c], i) : std::string_view();
        const int missing = widths[c] - displayWidth(text);
        line.append(kPadLeft, ' ');
        if (style != nullptr) {
          line += style->render(text);
        } else {
          line += text;
        }
        line.append(static_cast<std::size_t>(kPadRight + std::max(missing, 0)), ' ');
      }
      line += bar;
      out.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
  };

  rule("╭", "┬", "╮");
  if (!headers.empty()) {
    row(headers, &kHeaderStyle);
    if (!rows.empty()) {
      out << '\n';
      rule("├", "┼", "┤");
    }
  }
  for (const auto& r : rows) row(r, nullptr);
  out << '\n';
  rule("╰", "┴", "╯");
}

std::string styledTable(const std::vector<std::string>& headers,
                        const std::vector<std::vector<std::string>>& rows) {
  std::ostringstream out;
  writeTable(out, headers, rows);
  return std::move(out).str();
}

}  // namespace orvex::term
