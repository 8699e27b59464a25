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

std::string BoxStyle::render(const Palette& palette, std::string_view content) const {
  std::vector<std::string_view> lines = splitLines(content);
  int width = 0;
  for (std::string_view line : lines) width = std::max(width, displayWidth(line));
  int inner = paddingLeft + width + paddingRight;

  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about `"\n" + text` at -O3.
  std::string side = palette(border, "│");
  std::string blankLine = side + spaces(inner) + side;
  std::string out = palette(border, std::string("╭") + repeat("─", inner) + "╮");
  for (int i = 0; i < paddingTop; ++i) (out += '\n') += blankLine;
  for (std::string_view line : lines) {
    (out += '\n') +=
        side + spaces(paddingLeft) + padRight(line, width) + spaces(paddingRight) + side;
  }
  for (int i = 0; i < paddingBottom; ++i) (out += '\n') += blankLine;
  (out += '\n') += palette(border, std::string("╰") + repeat("─", inner) + "╯");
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

void writeTable(std::ostream& out, const Palette& palette, const std::vector<std::string>& headers,
                const std::vector<std::vector<std::string>>& rows) {
  std::size_t columns = headers.size();
  for (const auto& row : rows) columns = std::max(columns, row.size());
  if (columns == 0) return;

  constexpr int kPadLeft = 1, kPadRight = 2;
  // Each column's width, and each one-line data cell's own width (-1 for a cell of several
  // lines or a missing one), measured once.
  std::vector<int> widths(columns, 0);
  std::vector<int> cellWidths(rows.size() * columns, -1);
  auto measure = [&](const std::string& cell, std::size_t c) {
    if (cell.find('\n') == std::string::npos) {
      const int width = displayWidth(cell);
      widths[c] = std::max(widths[c], width);
      return width;
    }
    for (std::string_view line : splitLines(cell)) {
      widths[c] = std::max(widths[c], displayWidth(line));
    }
    return -1;
  };
  for (std::size_t c = 0; c < headers.size(); ++c) measure(headers[c], c);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      cellWidths[r * columns + c] = measure(rows[r][c], c);
    }
  }

  // The text goes out in pieces of about 64 KiB.
  constexpr std::size_t kChunk = 64 * 1024;
  std::string text;
  text.reserve(kChunk + 1024);
  auto emit = [&] {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
  };
  auto rule = [&](std::string_view left, std::string_view middle, std::string_view right) {
    std::string line(left);
    for (std::size_t c = 0; c < columns; ++c) {
      if (c > 0) line += middle;
      line += repeat("─", kPadLeft + widths[c] + kPadRight);
    }
    line += right;
    text += palette.border(line);
  };
  const std::string bar = palette.border("│");
  // One table row: as many lines as its tallest cell. `measured` holds the widths of its
  // one-line cells, or is null.
  auto row = [&](const std::vector<std::string>& cells, const int* measured, const Style* style) {
    std::size_t height = 1;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (measured == nullptr || measured[c] < 0) height = std::max(height, lineCount(cells[c]));
    }
    for (std::size_t i = 0; i < height; ++i) {
      text += '\n';
      text += bar;
      for (std::size_t c = 0; c < columns; ++c) {
        if (c > 0) text += bar;
        std::string_view line;
        int width = 0;
        if (c < cells.size()) {
          const bool oneLine = measured != nullptr && measured[c] >= 0;
          line = oneLine ? (i == 0 ? std::string_view(cells[c]) : std::string_view())
                         : cellLine(cells[c], i);
          width = oneLine ? (i == 0 ? measured[c] : 0) : displayWidth(line);
        }
        text.append(kPadLeft, ' ');
        if (style != nullptr) {
          text += palette(*style, line);
        } else {
          text += line;
        }
        text.append(static_cast<std::size_t>(kPadRight + std::max(widths[c] - width, 0)), ' ');
      }
      text += bar;
    }
    if (text.size() >= kChunk) emit();
  };

  rule("╭", "┬", "╮");
  if (!headers.empty()) {
    row(headers, nullptr, &kHeaderStyle);
    if (!rows.empty()) {
      text += '\n';
      rule("├", "┼", "┤");
    }
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    row(rows[r], &cellWidths[r * columns], nullptr);
  }
  text += '\n';
  rule("╰", "┴", "╯");
  emit();
}

std::string styledTable(const Palette& palette, const std::vector<std::string>& headers,
                        const std::vector<std::vector<std::string>>& rows) {
  std::ostringstream out;
  writeTable(out, palette, headers, rows);
  return std::move(out).str();
}

}  // namespace orvex::term
