// The shared printing vocabulary of the commands: status glyphs, success and key/value lines,
// table footers and detail blocks (JSON documents: term/print_json.h).
// Printers write to the stream they are given and end with a line feed unless stated; none of them
// fails.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "term/layout.h"
#include "term/style.h"

namespace orvex::term {

// One entry of the status table: a one-glyph marker and its colour.
struct statusDef {
  std::string_view dot;
  std::string_view color;
};

// Lower-case status word → glyph and colour.
inline constexpr std::array<std::pair<std::string_view, statusDef>, 14> statusTable = {{
    {"active", {"●", "#10B981"}},
    {"running", {"●", "#10B981"}},
    {"building", {"◐", "#F59E0B"}},
    {"deploying", {"◐", "#F59E0B"}},
    {"queued", {"○", "#06B6D4"}},
    {"provisioning", {"◐", "#06B6D4"}},
    {"failed", {"●", "#F43F5E"}},
    {"crashed", {"●", "#F43F5E"}},
    {"error", {"●", "#F43F5E"}},
    {"removed", {"○", "#64748B"}},
    {"pending", {"◐", "#F59E0B"}},
    {"accepted", {"●", "#10B981"}},
    {"declined", {"○", "#F43F5E"}},
    {"revoked", {"○", "#64748B"}},
}};

// The entry of `status` (compared lower-cased), or nullptr when the table has none.
const statusDef* findStatus(std::string_view status);

// Keys of key/value lines are padded to this many columns (longer keys are kept whole).
inline constexpr int kKeyWidth = 14;

// "  ✓ " in successStyle followed by `message`. Commands print none in JSON mode.
void success(std::ostream& out, const Palette& palette, std::string_view message);

// Two spaces, `key` padded to 14 columns in dimStyle, two spaces, `value` as given.
void kv(std::ostream& out, const Palette& palette, std::string_view key, std::string_view value);

// "  <count> <noun>" in dimStyle; the noun gets an "s" unless the count is exactly 1.
void tableFooter(std::ostream& out, const Palette& palette, std::int64_t count,
                 std::string_view noun);

// "<glyph> <status>" in the status's colour (the status in the case given), or the status
// unchanged when the table does not know it (the empty text included).
std::string renderStatus(const Palette& palette, std::string_view status);

// A detail block under construction: a title and its lines, framed by boxStyle, in the
// palette it was started with.
class Detail {
 public:
  Detail(const Palette& palette, std::string title) : palette_(palette), title_(std::move(title)) {}

  // Appends `key` padded to 14 columns in dimStyle, two spaces and `value` (the box supplies
  // the margin).
  Detail& kv(std::string_view key, std::string_view value);
  // Appends `text` as one line.
  Detail& line(std::string_view text);
  // Appends an empty line.
  Detail& blank();
  // Appends an empty line and `title` in boldStyle.
  Detail& section(std::string_view title);

  // The title in titleStyle, an empty line, then the lines, all framed by boxStyle. No line
  // feed at the end.
  std::string String() const;

 private:
  Palette palette_;
  std::string title_;
  std::vector<std::string> lines_;
};

// Starts a detail block with `title` and no lines.
Detail newDetail(const Palette& palette, std::string title);

}  // namespace orvex::term
