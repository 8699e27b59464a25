#include "term/layout.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <ostream>
#include <sstream>

#include "sys/bytes.h"
#include "term/text.h"
#include "term/width.h"

namespace orvex::term {
namespace {

constexpr Style kHeaderStyle = Style().bold().foreground("#64748B");

// Repeats a piece rather than a char, because "─" takes several bytes in UTF-8 and the fill
// constructor of std::string cannot build it. A count of zero or less gives "".
std::string repeat(std::string_view piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// The clamp must come before the cast: a negative count converted to size_t would ask for an
// enormous string.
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
  // Drops one leading line per step: for "a\nb", index 1 leaves "b", while index 2 runs out of
  // line feeds and yields an empty view.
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

// A cell's text on one line of a row, and its display width.
struct CellLine {
  std::string_view text;
  int width = 0;
};

// Text for a stream, written in pieces of about 64 KiB built in one buffer.
class ChunkedText {
 public:
  explicit ChunkedText(std::ostream& out) : out_(out), buffer_(new char[capacity_]) {}
  ChunkedText(const ChunkedText&) = delete;
  ChunkedText& operator=(const ChunkedText&) = delete;
  ~ChunkedText() { emit(); }

  // Where `bytes` more can be written; the caller says where it stopped with `end`.
  char* room(std::size_t bytes) {
    if (size_ + bytes > capacity_) {
      emit();
      if (bytes > capacity_) {
        capacity_ = bytes;
        buffer_.reset(new char[capacity_]);
      }
    }
    return buffer_.get() + size_;
  }
  void end(char* stop) { size_ = static_cast<std::size_t>(stop - buffer_.get()); }
  void append(std::string_view text) { end(copy(room(text.size()), text)); }
  static char* copy(char* to, std::string_view text) { return sys::copyBytes(to, text); }

 private:
  void emit() {
    out_.write(buffer_.get(), static_cast<std::streamsize>(size_));
    size_ = 0;
  }

  std::ostream& out_;
  std::size_t size_ = 0, capacity_ = 64 * 1024;
  std::unique_ptr<char[]> buffer_;
};

// The table of `columns` columns: `headers` (fewer than `columns` are filled with empty ones;
// none, no header row) over the data rows in `cells`, `columns` to a row.
void writeRows(std::ostream& out, const Palette& palette, std::span<const std::string_view> headers,
               std::span<const std::string_view> cells, std::size_t columns) {
  if (columns == 0) return;
  const std::size_t rows = cells.size() / columns;

  constexpr int kPadLeft = 1, kPadRight = 2;
  // Each column's width, and each one-line data cell's own width (-1 for a cell of several
  // lines), measured once.
  std::vector<int> widths(columns, 0);
  std::vector<int> cellWidths(cells.size());
  auto measure = [&](std::string_view cell, std::size_t c) {
    const std::size_t plain = printableASCIIPrefix(cell);
    if (plain < cell.size() && cell.find('\n', plain) != std::string_view::npos) {
      for (std::string_view line : splitLines(cell)) {
        widths[c] = std::max(widths[c], displayWidth(line));
      }
      return -1;
    }
    const int width = plain == cell.size() ? static_cast<int>(plain) : displayWidth(cell);
    widths[c] = std::max(widths[c], width);
    return width;
  };
  for (std::size_t c = 0; c < headers.size(); ++c) measure(headers[c], c);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      cellWidths[r * columns + c] = measure(cells[r * columns + c], c);
    }
  }

  ChunkedText text(out);
  auto rule = [&](std::string_view left, std::string_view middle, std::string_view right) {
    std::string line(left);
    for (std::size_t c = 0; c < columns; ++c) {
      if (c > 0) line += middle;
      line += repeat("─", kPadLeft + widths[c] + kPadRight);
    }
    line += right;
    text.append(palette.border(line));
  };
  const std::string bar = palette.border("│");
  // What starts a line of a row, and what follows a cell's text in column c: its padding up to
  // the column's width, which is the first `width` spaces less for text `width` columns wide,
  // the bar and the next cell's left padding. Each line is then two copies a cell.
  std::string lineStart = "\n";
  (lineStart += bar).append(kPadLeft, ' ');
  std::vector<std::string> after(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    after[c] = spaces(kPadRight + widths[c]) + bar;
    if (c + 1 < columns) after[c].append(kPadLeft, ' ');
  }
  std::vector<CellLine> lineCells(columns);
  auto writeLine = [&](auto&& lineOf) {
    std::size_t bytes = lineStart.size();
    for (std::size_t c = 0; c < columns; ++c) {
      lineCells[c] = lineOf(c);
      bytes += lineCells[c].text.size() + after[c].size();
    }
    char* p = ChunkedText::copy(text.room(bytes), lineStart);
    for (std::size_t c = 0; c < columns; ++c) {
      p = ChunkedText::copy(p, lineCells[c].text);
      p = ChunkedText::copy(
          p, std::string_view(after[c]).substr(static_cast<std::size_t>(lineCells[c].width)));
    }
    text.end(p);
  };

  rule("╭", "┬", "╮");
  if (!headers.empty()) {
    // Header cells are one line each as a rule, but may hold more.
    std::size_t height = 1;
    for (std::string_view header : headers) height = std::max(height, lineCount(header));
    std::vector<std::string> styled(columns);
    for (std::size_t i = 0; i < height; ++i) {
      writeLine([&](std::size_t c) {
        std::string_view line = c < headers.size() ? cellLine(headers[c], i) : std::string_view();
        styled[c] = palette(kHeaderStyle, line);
        return CellLine{styled[c], displayWidth(line)};
      });
    }
    if (rows > 0) {
      text.append("\n");
      rule("├", "┼", "┤");
    }
  }
  for (std::size_t r = 0; r < rows; ++r) {
    const std::string_view* row = &cells[r * columns];
    const int* measured = &cellWidths[r * columns];
    std::size_t height = 1;
    for (std::size_t c = 0; c < columns; ++c) {
      if (measured[c] < 0) height = std::max(height, lineCount(row[c]));
    }
    if (height == 1) {
      writeLine([&](std::size_t c) { return CellLine{row[c], measured[c]}; });
    } else {
      for (std::size_t i = 0; i < height; ++i) {
        writeLine([&](std::size_t c) {
          if (measured[c] >= 0) return i == 0 ? CellLine{row[c], measured[c]} : CellLine{};
          std::string_view line = cellLine(row[c], i);
          return CellLine{line, displayWidth(line)};
        });
      }
    }
  }
  text.append("\n");
  rule("╰", "┴", "╯");
}

}  // namespace

void writeTable(std::ostream& out, const Palette& palette,
                const std::vector<std::string_view>& headers,
                std::span<const std::string_view> cells) {
  writeRows(out, palette, headers, cells, headers.size());
}

std::string styledTable(const Palette& palette, const std::vector<std::string>& headers,
                        const std::vector<std::vector<std::string>>& rows) {
  std::size_t columns = headers.size();
  for (const auto& row : rows) columns = std::max(columns, row.size());
  const std::vector<std::string_view> headerCells(headers.begin(), headers.end());
  std::vector<std::string_view> cells;
  cells.reserve(rows.size() * columns);
  for (const auto& row : rows) {
    cells.insert(cells.end(), row.begin(), row.end());
    cells.resize(cells.size() + columns - row.size());
  }
  std::ostringstream out;
  writeRows(out, palette, headerCells, cells, columns);
  return std::move(out).str();
}

}  // namespace orvex::term
