// What the secret commands share with their tests.
#pragma once

#include <string>
#include <vector>

#include "sdk/records.h"

namespace orvex::cmd {

// `message` with every value of `vars` (of 4 bytes or more) replaced by "***": as it was
// sent, and escaped as a JSON string up to three times over, with or without "<", ">" and "&"
// escaped. A platform or a proxy on the way may echo the request in its failure.
std::string withoutValues(std::string message, const std::vector<sdk::EnvVar>& vars);

}  // namespace orvex::cmd
