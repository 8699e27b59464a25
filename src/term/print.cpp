#include "term/print.h"

#include <fmt/format.h>

#include "term/text.h"
#include "term/width.h"

namespace orvex::term {
namespace {

std::string keyValue(std::string_view key, std::string_view value) {
  return dimStyle.render(padRight(key, kKeyWidth)) + "  " + std::string(value);
}

}  // namespace

const statusDef* findStatus(std::string_view status) {
  std::string lower = lowerASCII(status);
  for (const auto& [word, def] : statusTable) {
    if (word == lower) return &def;
  }
  return nullptr;
}

void success(std::ostream& out, std::string_view message) {
  out << successStyle.render("  ✓ ") << message << '\n';
}

void kv(std::ostream& out, std::string_view key, std::string_view value) {
  out << "  " << keyValue(key, value) << '\n';
}

void tableFooter(std::ostream& out, std::int64_t count, std::string_view noun) {
  out << dimStyle.render(fmt::format("  {} {}{}", count, noun, count == 1 ? "" : "s")) << '\n';
}

std::string renderStatus(std::string_view status) {
  const statusDef* def = findStatus(status);
  if (def == nullptr) return std::string(status);
  return Style().foreground(def->color).render(fmt::format("{} {}", def->dot, status));
}

Detail& Detail::kv(std::string_view key, std::string_view value) {
  lines_.push_back(keyValue(key, value));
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
  lines_.push_back(boldStyle.render(title));
  return *this;
}

std::string Detail::String() const {
  std::string content = titleStyle.render(title_) + "\n\n";
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) content += '\n';
    content += lines_[i];
  }
  return boxStyle.render(content);
}

Detail newDetail(std::string title) {
  return Detail(std::move(title));
}

}  // namespace orvex::term
