// How a failure is written for people: long platform texts cut, hints judged on the whole text.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cmd/fatal.h"
#include "term/style.h"

namespace orvex::cmd {
namespace {

std::string printed(const std::string& message, bool json = false) {
  term::setColorLevel(term::ColorLevel::None);
  std::ostringstream err;
  printFailure(err, message, json, /*errIsTerminal=*/false, std::nullopt);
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
}

}  // namespace
}  // namespace orvex::cmd
