/*
 * Formats the short texts commands print: marked and key/value lines, table footers, coloured
 * statuses and detail blocks. Styling goes through the Palette passed in, so one at level None
 * gives the same layout as plain characters. The free printers write their line at once, while
 * Detail collects styled lines and joins and frames them only in String().
 */
#include "term/print.h"

#include <fmt/format.h>

#include "term/text.h"
#include "term/width.h"

namespace orvex::term {
namespace {

std::string keyValue(const Palette& palette, std::string_view key, std::string_view value) {
  // The key is padded before it is styled, so the escape codes enclose the padding too.
  return palette.dim(padRight(key, kKeyWidth)) + "  " + std::string(value);
}

}  // namespace

const statusDef* findStatus(std::string_view status) {
  std::string lower = lowerASCII(status);
  for (const auto& [word, def] : statusTable) {
    // `def` is a reference into statusTable, so the returned pointer stays valid for the whole
    // run.
    if (word == lower) return &def;
  }
  return nullptr;
}

void success(std::ostream& out, const Palette& palette, std::string_view message) {
  out << palette.success("  ✓ ") << message << '\n';
}

void kv(std::ostream& out, const Palette& palette, std::string_view key, std::string_view value) {
  out << "  " << keyValue(palette, key, value) << '\n';
}

void tableFooter(std::ostream& out, const Palette& palette, std::int64_t count,
                 std::string_view noun) {
  // A count of 0 takes the plural, as in "0 rows".
  out << palette.dim(fmt::format("  {} {}{}", count, noun, count == 1 ? "" : "s")) << '\n';
}

std::string renderStatus(const Palette& palette, std::string_view status) {
  const statusDef* def = findStatus(status);
  if (def == nullptr) return std::string(status);
  return palette(Style().foreground(def->color), fmt::format("{} {}", def->dot, status));
}

Detail& Detail::kv(std::string_view key, std::string_view value) {
  lines_.push_back(keyValue(palette_, key, value));
  return *this;
}

Detail& Detail::line(std::string_view text) {
  lines_.emplace_back(text);
  return *this;
}

Detail& Detail::blank() {
  lines_.emplace_back();
  return *this;
}

Detail& Detail::section(std::string_view title) {
  lines_.emplace_back();
  lines_.push_back(palette_.bold(title));
  return *this;
}

std::string Detail::String() const {
  std::string content = palette_.title(title_) + "\n\n";
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) content += '\n';
    content += lines_[i];
  }
  return boxStyle.render(palette_, content);
}

Detail newDetail(const Palette& palette, std::string title) {
  return Detail(palette, std::move(title));
}

}  // namespace orvex::term
