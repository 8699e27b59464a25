// How a failure is written for people: long platform texts cut, hints judged on the whole text.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cmd/fatal.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

std::string printed(const std::string& message, bool json = false, bool keyRefused = false) {
  std::ostringstream err;
  printFailure(err, term::Palette(), message, json, /*errIsTerminal=*/false, std::nullopt, nullptr,
               keyRefused);
  return err.str();
}

TEST(FailureTextTest, ALongPlatformTextIsCutOnACharacterBoundaryButJudgedWhole) {
  // 16 KiB in, a three-byte character straddles the bound; the schema marker comes after it.
  std::string body = "returned error 502: " + std::string(16 * 1024 - 21, 'x') + "é" +
                     std::string(20 * 1024, 'y') + " Cannot query field";
  std::string out = printed(body);
  std::string kept = body.substr(0, 16 * 1024 - 1);
  EXPECT_EQ(
      out.rfind(
          "  ✕ " + kept + "… (" + std::to_string(body.size() - kept.size()) + " more bytes)\n", 0),
      0u)
      << out.substr(0, 80);
  EXPECT_NE(out.find("Hint:"), std::string::npos);
  std::string shortText = "returned error 502: " + std::string(16 * 1024 - 20, 'x');
  EXPECT_EQ(printed(shortText), "  ✕ " + shortText + "\n");
  // Scripts get the whole text.
  EXPECT_NE(printed(body, true).find(body.substr(body.size() - 40)), std::string::npos);
}

TEST(FailureTextTest, ARejectedKeyGetsALoginHint) {
  struct Case {
    std::string message;
    bool hint;
  };
  for (
      const Case& c : std::initializer_list<Case>{
          {R"(returned error 401: {"data":null,"errors":[{"message":"invalid API key"}]})", true},
          {R"(returned error 403: {"data":null,"errors":[{"extensions":{"code":"UNAUTHENTICATED"},"message":"expired"}]})",
           true},
          {R"(returned error 500: {"data":null,"errors":[{"message":"down"}]})", false},
          {"Service \"401\" not found", false}}) {
    std::string out = printed(c.message);
    EXPECT_EQ(out.find("  Log in again: orvex login\n") != std::string::npos, c.hint) << out;
  }
  // A 200 answer's error list does not show the code: the failure says so itself.
  EXPECT_EQ(
      printed("input: expired\n", false, true),
      "  ✕ input: expired\n\n\n  Hint: the platform rejected the API key (expired, revoked or "
      "mistyped).\n  Log in again: orvex login\n");
  EXPECT_EQ(printed("input: expired\n", true, true), "{\"error\":\"input: expired\\n\"}\n");
}

// The mark survives the failure's way out, through a prefix and a wrapped cause.
TEST(FailureTextTest, ARefusedKeyIsKeptOnTheWayToThePrinter) {
  Error refused = Error::withDetail(std::string("input: expired\n"), CredentialsRefused{});
  for (const Error& error : {refused, refused.wrapAs("configured workspace x is not usable")}) {
    try {
      orFatal(Status(fail(error)), "listing");
      FAIL() << "orFatal returned";
    } catch (const Failure& failure) {
      EXPECT_TRUE(failure.keyRefused());
    }
  }
  try {
    orFatal(Status(fail("down")));
    FAIL() << "orFatal returned";
  } catch (const Failure& failure) {
    EXPECT_FALSE(failure.keyRefused());
  }
}

}  // namespace
}  // namespace orvex::cmd
