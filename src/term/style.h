// Text styles and the colour decision. Whether styles emit escape codes is decided once per
// process from standard output and the environment; borders and padding are plain characters
// and always apply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::term {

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

ColorEnv readColorEnv();  // from the real environment and standard output
ColorLevel decideColorLevel(const ColorEnv& env);

// The process-wide level every style renders with. Starts at None (plain text).
void setColorLevel(ColorLevel level);
ColorLevel colorLevel();

struct RGB {
  std::uint8_t r = 0, g = 0, b = 0;
};
RGB parseHex(std::string_view hex);  // "#10B981"

// The escape sequence that selects foreground colour `hex` at `level` ("" for None).
std::string foregroundCode(std::string_view hex, ColorLevel level);

class Style {
 public:
  Style() = default;
  Style& foreground(std::string_view hex);
  Style& bold();
  // The text wrapped in this style's escape codes, or unchanged when colour is off.
  std::string render(std::string_view text) const;
  std::string operator()(std::string_view text) const { return render(text); }

 private:
  std::string hex_;
  bool bold_ = false;
};

extern const Style successStyle;  // #10B981: check marks
extern const Style errorStyle;    // #F43F5E: crosses of failure lines
extern const Style dimStyle;      // #64748B: labels, footers, hints, secondary text
extern const Style boldStyle;     // bold: headings, emphasised values
extern const Style warnStyle;     // #F59E0B: warnings
extern const Style accentStyle;   // #06B6D4: names, keys, URLs, commands to type
extern const Style titleStyle;    // bold #7C3AED: detail block titles

inline constexpr std::string_view kBorderColor = "#475569";

}  // namespace orvex::term
