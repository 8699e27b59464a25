// Which texts can travel as a bearer credential: printable ASCII, at most 8 KiB.
#include "sys/credential.h"

#include <gtest/gtest.h>

#include <string>

namespace orvex::sys {
namespace {

// Reported positions count from 1: the carriage return in "orx\r" has index 3 and is named byte 4,
// and six characters stand before the 0xc3 named byte 7.
TEST(CredentialTest, OnlyBoundedPrintableASCIIIsAccepted) {
  struct Case {
    std::string credential;
    std::string problem;
  };
  // An empty problem means accepted. The NUL row passes its length, since a plain literal would
  // end at the NUL and leave the valid text "orx".
  const Case cases[] = {
      {"orx_live_0123456789", ""},
      {"orx_not a real key!~", ""},  // odd but a valid header value
      {std::string(kMaxCredentialBytes, 'k'), ""},
      {"", "it is empty"},
      {std::string(kMaxCredentialBytes + 1, 'k'), "it is 8193 bytes long, more than 8192"},
      {"orx_live_a\nInjected: header", "it holds a control character (0x0a) at byte 11"},
      {"orx\r", "it holds a control character (0x0d) at byte 4"},
      {std::string("orx\0x", 5), "it holds a control character (0x00) at byte 4"},
      {"orx\t1", "it holds a control character (0x09) at byte 4"},
      {"orx\x7f", "it holds a control character (0x7f) at byte 4"},
      {"orx_cl\xc3\xa9", "it holds a character outside ASCII (0xc3) at byte 7"},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters because two rows are 8 KiB or longer.
    SCOPED_TRACE(c.credential.substr(0, 40));
    EXPECT_EQ(credentialProblem(c.credential), c.problem);
  }
}

}  // namespace
}  // namespace orvex::sys
