// Framed layouts: the rounded box around a detail block and the bordered table. Widths are
// display widths (UTF-8 aware, escape sequences excluded), so styled and wide text lines up.
// Border characters always appear; their colour only when the colour level allows.
#pragma once

#include <deque>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "term/style.h"

namespace orvex::term {

// A rounded border in `border`'s style around padded content.
struct BoxStyle {
  Style border;
  int paddingTop = 0, paddingBottom = 0, paddingLeft = 0, paddingRight = 0;

  // `content` (lines separated by "\n") framed: as wide as its widest line plus padding,
  // shorter lines filled with spaces. No line feed after the bottom border.
  std::string render(const Palette& palette, std::string_view content) const;
};

// The frame of a detail block: rounded border in #475569, 1 line of padding above and below,
// 2 columns left and right.
inline constexpr BoxStyle boxStyle{borderStyle, 1, 1, 2, 2};

// A table with a rounded border in #475569, a rule under the header row, vertical rules
// between columns and none between data rows. It has as many columns as the longest of
// `headers` and the rows; missing cells are empty. Each cell gets 1 space of padding on the
// left and 2 on the right; each column is as wide as its widest cell (no limit, no cutting).
// Header cells are bold #64748B, data cells are written as given (they may carry their own
// styles). A cell holding line breaks spans several lines. Without headers there is no header
// row; without rows, no rule. Returns "" when there are no columns; otherwise the lines without
// a final line feed.
std::string styledTable(const Palette& palette, const std::vector<std::string>& headers,
                        const std::vector<std::vector<std::string>>& rows);

// The same table written straight to `out`, for tables too long to hold twice. The data rows
// are `cells`, row after row, as many to a row as there are `headers` (whole rows only); the
// cells are views, so a long listing's table holds no copy of its records' text.
void writeTable(std::ostream& out, const Palette& palette,
                const std::vector<std::string_view>& headers,
                std::span<const std::string_view> cells);

// Texts made for a table's cells (styled, made visible, put together) held while the table is
// written, so that its cells can be views of them. Held texts never move.
class CellTexts {
 public:
  std::string_view hold(std::string text) { return texts_.emplace_back(std::move(text)); }

 private:
  std::deque<std::string> texts_;
};

}  // namespace orvex::term
