/*
 * Checks the PKCE helpers in two ways: fixed inputs with known outputs for the challenge and the
 * encoder, then length, alphabet and freshness for the random texts, whose values can't be known
 * ahead. One published verifier links the first two tests, as input of the challenge and as output
 * of the encoder. The tests share no state and can run in any order.
 */
#include "auth/pkce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace orvex::auth {
namespace {

TEST(PKCETest, ChallengeMatchesRFC7636AppendixB) {
  EXPECT_EQ(pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(PKCETest, Base64URLHasNoPaddingAndURLSafeAlphabet) {
  struct Case {
    std::string in, out;
  };
  // The last row reaches both special characters: the bits of fb ff bf split into 62, 63, 62, 63,
  // which standard base64 writes as `+/+/`.
  for (const Case& c : std::vector<Case>{{"", ""},
                                         {"f", "Zg"},
                                         {"fo", "Zm8"},
                                         {"foo", "Zm9v"},
                                         {"foob", "Zm9vYg"},
                                         {std::string("\xfb\xff\xbf", 3), "-_-_"}}) {
    EXPECT_EQ(base64URLEncode(c.in), c.out) << c.in;
  }
  // The RFC's verifier is the encoding of these 32 octets.
  const unsigned char octets[] = {116, 24,  223, 180, 151, 153, 224, 37,  79,  250, 96,
                                  125, 216, 173, 187, 186, 22,  212, 37,  77,  105, 214,
                                  191, 240, 91,  88,  5,   88,  83,  132, 141, 121};
  EXPECT_EQ(base64URLEncode(std::string(reinterpret_cast<const char*>(octets), sizeof octets)),
            "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
}

TEST(PKCETest, VerifierAndStateAreFreshRandomTextsOfTheRightLength) {
  // Holds verifiers and states together over the 20 rounds, so a repeat of either kind is caught.
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    auto verifier = generatePKCEVerifier();
    auto state = generateOAuthState();
    ASSERT_TRUE(verifier && state);
    EXPECT_EQ(verifier->size(), 43u);
    EXPECT_EQ(state->size(), 22u);
    EXPECT_EQ(pkceChallenge(*verifier).size(), 43u);
    for (const std::string* text : {&*verifier, &*state}) {
      EXPECT_TRUE(std::all_of(text->begin(), text->end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
      })) << *text;
      EXPECT_TRUE(seen.insert(*text).second) << "repeated " << *text;
    }
  }
}

}  // namespace
}  // namespace orvex::auth
