#include "term/style.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

namespace orvex::term {
namespace {

ColorLevel gLevel = ColorLevel::None;

std::string envOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

int squaredDistance(RGB a, RGB b) {
  int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// The xterm 256-colour palette index closest to c: the 6x6x6 cube or the grey ramp.
int nearest256(RGB c) {
  static constexpr std::array<int, 6> kSteps = {0, 95, 135, 175, 215, 255};
  auto cubeIndex = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
      if (std::abs(kSteps[i] - v) < std::abs(kSteps[best] - v)) best = i;
    }
    return best;
  };
  int ri = cubeIndex(c.r), gi = cubeIndex(c.g), bi = cubeIndex(c.b);
  RGB cube{static_cast<std::uint8_t>(kSteps[ri]), static_cast<std::uint8_t>(kSteps[gi]),
           static_cast<std::uint8_t>(kSteps[bi])};
  int grayLevel = std::clamp(((c.r + c.g + c.b) / 3 - 8 + 5) / 10, 0, 23);
  auto g = static_cast<std::uint8_t>(8 + 10 * grayLevel);
  if (squaredDistance(c, RGB{g, g, g}) < squaredDistance(c, cube)) return 232 + grayLevel;
  return 16 + 36 * ri + 6 * gi + bi;
}

// Index 0-15 of the closest of the sixteen standard terminal colours.
int nearest16(RGB c) {
  static constexpr std::array<RGB, 16> kPalette = {{{0, 0, 0},
                                                    {128, 0, 0},
                                                    {0, 128, 0},
                                                    {128, 128, 0},
                                                    {0, 0, 128},
                                                    {128, 0, 128},
                                                    {0, 128, 128},
                                                    {192, 192, 192},
                                                    {128, 128, 128},
                                                    {255, 0, 0},
                                                    {0, 255, 0},
                                                    {255, 255, 0},
                                                    {0, 0, 255},
                                                    {255, 0, 255},
                                                    {0, 255, 255},
                                                    {255, 255, 255}}};
  int best = 0, bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    int d = squaredDistance(c, kPalette[i]);
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

}  // namespace

ColorEnv readColorEnv() {
  ColorEnv env;
  env.stdoutIsTerminal = isatty(STDOUT_FILENO) == 1;
  env.noColor = envOr("NO_COLOR");
  env.cliColor = envOr("CLICOLOR");
  env.cliColorForce = envOr("CLICOLOR_FORCE");
  env.colorTerm = envOr("COLORTERM");
  env.term = envOr("TERM");
  return env;
}

ColorLevel decideColorLevel(const ColorEnv& env) {
  if (!env.noColor.empty()) return ColorLevel::None;
  bool forced = !env.cliColorForce.empty() && env.cliColorForce != "0";
  if (!forced && (env.cliColor == "0" || !env.stdoutIsTerminal)) return ColorLevel::None;
  if (env.colorTerm == "truecolor" || env.colorTerm == "24bit") return ColorLevel::TrueColor;
  if (env.term.find("256color") != std::string::npos) return ColorLevel::Ansi256;
  if (env.term == "dumb" && !forced) return ColorLevel::None;
  return ColorLevel::Basic16;
}

void setColorLevel(ColorLevel level) { gLevel = level; }
ColorLevel colorLevel() { return gLevel; }

RGB parseHex(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 6) return {};
  auto byte = [&](size_t i) {
    return static_cast<std::uint8_t>(hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1]));
  };
  return RGB{byte(0), byte(2), byte(4)};
}

std::string foregroundCode(std::string_view hex, ColorLevel level) {
  RGB c = parseHex(hex);
  switch (level) {
    case ColorLevel::None: return "";
    case ColorLevel::TrueColor: return fmt::format("\x1b[38;2;{};{};{}m", c.r, c.g, c.b);
    case ColorLevel::Ansi256: return fmt::format("\x1b[38;5;{}m", nearest256(c));
    case ColorLevel::Basic16: {
      int i = nearest16(c);
      return fmt::format("\x1b[{}m", i < 8 ? 30 + i : 90 + (i - 8));
    }
  }
  return "";
}

Style& Style::foreground(std::string_view hex) {
  hex_ = hex;
  return *this;
}

Style& Style::bold() {
  bold_ = true;
  return *this;
}

std::string Style::render(std::string_view text) const {
  if (gLevel == ColorLevel::None || text.empty() || (hex_.empty() && !bold_)) {
    return std::string(text);
  }
  std::string out;
  if (bold_) out += "\x1b[1m";
  if (!hex_.empty()) out += foregroundCode(hex_, gLevel);
  out += text;
  out += "\x1b[0m";
  return out;
}

const Style successStyle = Style().foreground("#10B981");
const Style errorStyle = Style().foreground("#F43F5E");
const Style dimStyle = Style().foreground("#64748B");
const Style boldStyle = Style().bold();
const Style warnStyle = Style().foreground("#F59E0B");
const Style accentStyle = Style().foreground("#06B6D4");
const Style titleStyle = Style().bold().foreground("#7C3AED");

}  // namespace orvex::term
