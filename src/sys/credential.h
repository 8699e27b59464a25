// Whether a text can be sent as the bearer credential of a request: an API key or an access
// token ends up in an Authorization header on every call, so one that cannot be a header value
// must be refused where it enters (a login, a flag, the environment), not by each request.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvex::sys {

// The longest credential accepted. Real keys and tokens are far shorter; a server answering
// with megabytes is broken or hostile.
inline constexpr std::size_t kMaxCredentialBytes = 8 * 1024;

// Why `credential` cannot be sent in a header, as a phrase that starts with "it" ("it holds a
// control character (0x0a) at byte 12"); empty when it can: 1 to kMaxCredentialBytes bytes of
// printable ASCII. The phrase never quotes the credential itself.
std::string credentialProblem(std::string_view credential);

}  // namespace orvex::sys
