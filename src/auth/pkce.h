// PKCE (RFC 7636, method S256) and the login's random state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sys/error.h"

namespace orvex::auth {

// Base64url without padding (RFC 4648 section 5).
std::string base64URLEncode(std::string_view bytes);

// `count` bytes from the cryptographic random source, base64url-encoded.
Result<std::string> randomBase64URL(std::size_t count);

// A verifier of 32 random bytes (43 characters).
Result<std::string> generatePKCEVerifier();

// The S256 challenge of a verifier: base64url(SHA-256(verifier)), 43 characters.
std::string pkceChallenge(std::string_view verifier);

// A state of 16 random bytes (22 characters).
Result<std::string> generateOAuthState();

}  // namespace orvex::auth
