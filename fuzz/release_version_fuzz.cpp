// Release tags from the code host, read and compared by the update command. Input: two
// versions separated by a line feed. Parsing never crashes, and the order it gives is
// consistent: a version equals itself, and swapping two versions turns the order around.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cmd/update.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t split = text.find('\n');
  std::string_view first = text.substr(0, split);
  std::string_view second = split == text.npos ? first : text.substr(split + 1);
  auto a = orvex::cmd::parseReleaseVersion(first);
  auto b = orvex::cmd::parseReleaseVersion(second);
  if (!a || !b) return 0;
  if (a->numbers.empty()) std::abort();
  if (orvex::cmd::compareReleaseVersions(*a, *a) != 0) std::abort();
  int ab = orvex::cmd::compareReleaseVersions(*a, *b);
  int ba = orvex::cmd::compareReleaseVersions(*b, *a);
  if (ab != -ba || ab < -1 || ab > 1) std::abort();
  return 0;
}
