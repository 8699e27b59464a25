/*
 * Decides how much colour a run may use and turns styles into escape sequences. The environment is
 * first gathered into a ColorEnv, from which decideColorLevel picks a level. Style::render then
 * asks foregroundCode for the sequence of that level, which at the two palette levels goes through
 * nearest256 or nearest16 to find the closest index.
 */
#include "term/style.h"

#include <algorithm>
#include <array>
#include <limits>

#include <fmt/format.h>

#include "term/text.h"

namespace orvex::term {
namespace {

// The channels are promoted to int before subtracting, so differences may be negative; the largest
// result, 3 * 255 * 255 = 195075, fits easily.
int squaredDistance(RGB a, RGB b) {
  int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

ColorEnv readColorEnv(const std::function<std::string(const char*)>& variable,
                      bool stdoutIsTerminal) {
  ColorEnv env;
  env.stdoutIsTerminal = stdoutIsTerminal;
  env.noColor = variable("NO_COLOR");
  env.cliColor = variable("CLICOLOR");
  env.cliColorForce = variable("CLICOLOR_FORCE");
  env.colorTerm = variable("COLORTERM");
  env.term = variable("TERM");
  return env;
}

ColorLevel decideColorLevel(const ColorEnv& env) {
  if (!env.noColor.empty()) return ColorLevel::None;
  bool forced = !env.cliColorForce.empty() && env.cliColorForce != "0";
  // Forcing only skips these reasons for plain text. The level still comes from COLORTERM and
  // TERM, so CLICOLOR_FORCE=1 with both of them empty gives Basic16.
  if (!forced && (!env.stdoutIsTerminal || env.cliColor == "0" || env.term == "dumb")) {
    return ColorLevel::None;
  }
  // Tested before the 256-colour case, which accepts any non-empty COLORTERM and would claim
  // "truecolor" as well.
  if (env.colorTerm == "truecolor" || env.colorTerm == "24bit" || endsWith(env.term, "-direct")) {
    return ColorLevel::TrueColor;
  }
  if (env.term.find("256color") != std::string::npos || !env.colorTerm.empty()) {
    return ColorLevel::Ansi256;
  }
  return ColorLevel::Basic16;
}

int nearest256(RGB c) {
  static constexpr std::array<int, 6> kSteps = {0, 95, 135, 175, 215, 255};
  auto cubeIndex = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
      // The strict comparison keeps the lower step on a tie: 115 is 20 away from both 95 and 135
      // and gets 95.
      if (std::abs(kSteps[i] - v) < std::abs(kSteps[best] - v)) best = i;
    }
    return best;
  };
  int ri = cubeIndex(c.r), gi = cubeIndex(c.g), bi = cubeIndex(c.b);
  RGB cube{static_cast<std::uint8_t>(kSteps[ri]), static_cast<std::uint8_t>(kSteps[gi]),
           static_cast<std::uint8_t>(kSteps[bi])};
  // The grey ramp 232..255 runs from 8 to 238 in steps of 10.
  int grayIndex = std::clamp(((c.r + c.g + c.b) / 3 - 3) / 10, 0, 23);
  auto g = static_cast<std::uint8_t>(8 + 10 * grayIndex);
  // The grey must be strictly closer, so ties go to the cube. For (128, 128, 128) the grey index
  // is (128 - 3) / 10 = 12, an exact 128, while the cube offers 135 per channel, so the result is
  // 244.
  if (squaredDistance(c, RGB{g, g, g}) < squaredDistance(c, cube)) return 232 + grayIndex;
  // The cube starts at 16, with red the slowest index. #10B981 is (16, 185, 129), nearest to steps
  // 0, 3 and 2, which gives 16 + 0 + 18 + 2 = 36.
  return 16 + 36 * ri + 6 * gi + bi;
}

int nearest16(RGB c) {
  // The xterm defaults; terminal themes differ, but the hue family stays.
  static constexpr std::array<RGB, 16> kPalette = {{{0, 0, 0},
                                                    {205, 0, 0},
                                                    {0, 205, 0},
                                                    {205, 205, 0},
                                                    {0, 0, 238},
                                                    {205, 0, 205},
                                                    {0, 205, 205},
                                                    {229, 229, 229},
                                                    {127, 127, 127},
                                                    {255, 0, 0},
                                                    {0, 255, 0},
                                                    {255, 255, 0},
                                                    {92, 92, 255},
                                                    {255, 0, 255},
                                                    {0, 255, 255},
                                                    {255, 255, 255}}};
  int best = 0, bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    int d = squaredDistance(c, kPalette[i]);
    // On equal distances the lower index stays.
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

std::string foregroundCode(RGB c, ColorLevel level) {
  switch (level) {
    case ColorLevel::None:
      return "";
    case ColorLevel::TrueColor:
      return fmt::format("\x1b[38;2;{};{};{}m", c.r, c.g, c.b);
    case ColorLevel::Ansi256:
      return fmt::format("\x1b[38;5;{}m", nearest256(c));
    case ColorLevel::Basic16: {
      int i = nearest16(c);
      // Indexes 0 to 7 use codes 30 to 37 and the bright ones 90 to 97, so 6 gives 36 and 9 gives
      // 91.
      return fmt::format("\x1b[{}m", i < 8 ? 30 + i : 90 + (i - 8));
    }
  }
  return "";
}

std::string Style::render(std::string_view text, ColorLevel level) const {
  if (level == ColorLevel::None || (!hasColor_ && !bold_)) return std::string(text);
  std::string open;
  if (bold_) open += "\x1b[1m";
  if (hasColor_) open += foregroundCode(color_, level);
  constexpr std::string_view kReset = "\x1b[0m";

  std::string out;
  out.reserve(text.size() + 16);
  bool first = true;
  for (std::string_view line : splitLines(text)) {
    if (!first) out += '\n';
    first = false;
    // An empty line gets no codes, only its line feed.
    if (line.empty()) continue;
    out += open;
    // Re-open after every reset inside the line, so nested styles do not end this one.
    std::size_t pos = 0;
    // Each pass copies up to and including a reset, then opens the style again. With bold as this
    // style, "a", reset, "b" becomes bold, "a", reset, bold, "b", reset.
    for (std::size_t r; (r = line.find(kReset, pos)) != std::string_view::npos;) {
      out.append(line.substr(pos, r + kReset.size() - pos));
      out += open;
      pos = r + kReset.size();
    }
    out.append(line.substr(pos));
    out += kReset;
  }
  return out;
}

}  // namespace orvex::term
