// Text styles and the colour decision. Whether styles emit escape codes is decided for each run
// (from the terminals and the environment its context holds) and handed to whatever prints as
// a Palette; borders, padding and alignment are plain characters and always apply.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvex::term {

// What the terminal can show: nothing but plain text, the 16 standard colours, the xterm
// 256-colour palette, or 24-bit colour.
enum class ColorLevel { None, Basic16, Ansi256, TrueColor };

// What the colour decision looks at, gathered by the caller so tests can supply their own.
struct ColorEnv {
  bool stdoutIsTerminal = false;
  std::string noColor;        // NO_COLOR
  std::string cliColor;       // CLICOLOR
  std::string cliColorForce;  // CLICOLOR_FORCE
  std::string colorTerm;      // COLORTERM
  std::string term;           // TERM
};

// The colour variables as `variable` reads them (empty: not set), with whether standard
// output is a terminal.
ColorEnv readColorEnv(const std::function<std::string(const char*)>& variable,
                      bool stdoutIsTerminal);

// None when NO_COLOR is non-empty (it wins over everything); otherwise None when colour is not
// forced (CLICOLOR_FORCE empty or "0") and standard output is no terminal, CLICOLOR is "0" or
// TERM is "dumb". Else the level the terminal announces: COLORTERM truecolor/24bit or a TERM
// ending in -direct: TrueColor; a TERM with 256color or another non-empty COLORTERM: Ansi256;
// otherwise Basic16.
ColorLevel decideColorLevel(const ColorEnv& env);

struct RGB {
  std::uint8_t r = 0, g = 0, b = 0;
  friend constexpr bool operator==(RGB, RGB) = default;
};

// "#10B981" or "10B981"; anything else (wrong length, non-hex digits) gives black.
constexpr RGB parseHex(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() != 6) return {};
  for (char c : hex) {
    if (digit(c) < 0) return {};
  }
  auto byte = [&](std::size_t i) {
    return static_cast<std::uint8_t>(digit(hex[i]) * 16 + digit(hex[i + 1]));
  };
  return RGB{byte(0), byte(2), byte(4)};
}

// The palette index 16..255 of the xterm 256-colour palette closest to `c` (its 6x6x6 cube or
// its grey ramp), and the index 0..15 of the closest of the 16 standard colours.
int nearest256(RGB c);
int nearest16(RGB c);

// The escape sequence selecting foreground colour `c` at `level` ("" at None).
std::string foregroundCode(RGB c, ColorLevel level);

// A text style: an optional foreground colour and bold. A literal type, so styles are
// constants that need no start-up code.
class Style {
 public:
  constexpr Style() = default;
  [[nodiscard]] constexpr Style foreground(std::string_view hex) const {
    Style s = *this;
    s.color_ = parseHex(hex);
    s.hasColor_ = true;
    return s;
  }
  [[nodiscard]] constexpr Style bold() const {
    Style s = *this;
    s.bold_ = true;
    return s;
  }

  // The text wrapped in this style's codes at `level`, or unchanged at None. Each line is
  // wrapped on its own, so styled text can be framed line by line; a reset inside the text
  // (from a nested style) re-applies this style after it.
  std::string render(std::string_view text, ColorLevel level) const;

 private:
  RGB color_;
  bool hasColor_ = false;
  bool bold_ = false;
};

inline constexpr Style successStyle = Style().foreground("#10B981");       // check marks
inline constexpr Style errorStyle = Style().foreground("#F43F5E");         // crosses of failures
inline constexpr Style dimStyle = Style().foreground("#64748B");           // labels, footers, hints
inline constexpr Style boldStyle = Style().bold();                         // headings, emphasis
inline constexpr Style warnStyle = Style().foreground("#F59E0B");          // warnings, "Hint:"
inline constexpr Style accentStyle = Style().foreground("#06B6D4");        // names, keys, URLs
inline constexpr Style titleStyle = Style().bold().foreground("#7C3AED");  // detail titles

// The colour of table and box borders.
inline constexpr std::string_view kBorderColor = "#475569";
inline constexpr Style borderStyle = Style().foreground(kBorderColor);

// The styles at one colour level, and the one way text is styled: a run's context hands out
// its palette (`ctx.palette()`), and printers take one as an argument, so nothing below the
// context decides colour on its own. `p.dim("...")` for the named styles above,
// `p(style, "...")` for any other. The default renders plain text.
class Palette {
 public:
  constexpr Palette() = default;
  constexpr explicit Palette(ColorLevel level) : level_(level) {}
  constexpr ColorLevel level() const { return level_; }

  std::string operator()(const Style& style, std::string_view text) const {
    return style.render(text, level_);
  }
  std::string success(std::string_view text) const { return (*this)(successStyle, text); }
  std::string error(std::string_view text) const { return (*this)(errorStyle, text); }
  std::string dim(std::string_view text) const { return (*this)(dimStyle, text); }
  std::string bold(std::string_view text) const { return (*this)(boldStyle, text); }
  std::string warn(std::string_view text) const { return (*this)(warnStyle, text); }
  std::string accent(std::string_view text) const { return (*this)(accentStyle, text); }
  std::string title(std::string_view text) const { return (*this)(titleStyle, text); }
  std::string border(std::string_view text) const { return (*this)(borderStyle, text); }

 private:
  ColorLevel level_ = ColorLevel::None;
};

}  // namespace orvex::term
