// `orvex whoami`: the account, its plan, the configuration in use and whether it is valid, the
// workspaces with their current bills, and the GitHub connections, on one screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "cmd/context.h"
#include "cmd/context_check.h"

namespace orvex::cmd {

// Cents as dollars with two decimals: 1234 → "$12.34", -5 → "$-0.05".
std::string formatCents(std::int64_t cents);

// An RFC 3339 time as the local month abbreviation and day ("Mar 7"); other text unchanged.
std::string shortDate(std::string_view timestamp);

// Whether the configured context is valid, as whoami reports it.
struct configuredContextValidationResult {
  std::string Workspace;
  std::string Project;
  bool Valid = false;
  std::string Error;
};
configuredContextValidationResult configuredContextValidation(const Context& context,
                                                              ContextCheck& check);
// The same from a check made here.
configuredContextValidationResult configuredContextValidation(const Context& context,
                                                              const sdk::Client& client);
// Its JSON object: workspace, project (when set), valid, error (when invalid).
void to_json(nlohmann::ordered_json& json, const configuredContextValidationResult& result);

void runWhoami(Context& ctx);

}  // namespace orvex::cmd
