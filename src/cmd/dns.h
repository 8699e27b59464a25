// What the DNS and custom-domain commands share.
#pragma once

#include <string>

namespace orvex::cmd {

// The web app's page where a domain is delegated to the platform.
std::string delegationPage();

}  // namespace orvex::cmd
