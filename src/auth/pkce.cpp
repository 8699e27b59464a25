/*
 * Produces the random and hashed strings of the login as URL-safe text. The verifier and the state
 * are the same random routine with different sizes, and the challenge passes a digest through the
 * same encoder.
 */
#include "auth/pkce.h"

#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <vector>

namespace orvex::auth {

std::string base64URLEncode(std::string_view bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  size_t i = 0;
  auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned value = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    out += kAlphabet[(value >> 18) & 63];
    out += kAlphabet[(value >> 12) & 63];
    out += kAlphabet[(value >> 6) & 63];
    out += kAlphabet[value & 63];
  }
  size_t left = bytes.size() - i;
  // Leftover bytes are padded with zero bits and no "=" is added: the single byte "M" (77) gives
  // indexes 19 and 16, so "TQ".
  if (left == 1) {
    unsigned value = byte(i) << 16;
    out += kAlphabet[(value >> 18) & 63];
    out += kAlphabet[(value >> 12) & 63];
  } else if (left == 2) {
    unsigned value = (byte(i) << 16) | (byte(i + 1) << 8);
    out += kAlphabet[(value >> 18) & 63];
    out += kAlphabet[(value >> 12) & 63];
    out += kAlphabet[(value >> 6) & 63];
  }
  return out;
}

Result<std::string> randomBase64URL(std::size_t count) {
  std::vector<unsigned char> buffer(count);
  if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) {
    // OpenSSL's error queue may be empty; the preset text is then reported.
    unsigned long code = ERR_get_error();
    char text[256] = "random source unavailable";
    if (code != 0) ERR_error_string_n(code, text, sizeof text);
    return fail(text);
  }
  return base64URLEncode(
      std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()));
}

Result<std::string> generatePKCEVerifier() {
  return randomBase64URL(32);
}

std::string pkceChallenge(std::string_view verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  // Hashes the verifier's encoded characters, not the random bytes behind them, as the server sees
  // only those characters.
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return base64URLEncode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

Result<std::string> generateOAuthState() {
  return randomBase64URL(16);
}

}  // namespace orvex::auth
