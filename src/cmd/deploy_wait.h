// The deployment wait of `deploy --wait` and `redeploy --wait`: polls the service until it is
// up or has failed, one progress line per change of status on standard error.
#pragma once

#include <chrono>
#include <string>

#include "cmd/context.h"
#include "sdk/records/services.h"
#include "sys/error.h"

namespace orvex::sdk {
class Client;  // sdk/client.h
}

namespace orvex::cmd {

// The deployment wait polls, pausing this long after each poll that finds no final status,
// and gives up once this much time has passed since it began.
inline constexpr std::chrono::seconds kWaitPollPause{3};
inline constexpr std::chrono::seconds kWaitLimit{600};

// Polls the service list of the configured workspace and project until the service named
// `name` is active or running (its record), or failed, crashed or errored, or the limit passes
// (an error naming the command to run next). Each change of status, and each new lookup
// error, is one line on standard error, none in JSON mode. Lookup errors do not end the wait.
// The pauses and the limit follow `ctx.clock`.
Result<sdk::Service> waitForServiceActive(const Context& ctx, const sdk::Client& client,
                                          const std::string& name);

}  // namespace orvex::cmd
