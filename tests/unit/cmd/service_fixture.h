// In-process runs of commands that act on one service: the fake platform answers the pre-run
// check of the (unconfigured) context and the lookup, and a run context of the fixture's own
// lets a test call the sections that the detail view embeds directly.
#pragma once

#include <sstream>

#include "support/in_process.h"

namespace orvex::testsupport {

class ServiceCommandTest : public InProcessTest {
 protected:
  ServiceCommandTest() {
    direct.transport = platform;
    direct.resolvedConfig.APIKey = kKey;
    direct.resolvedConfig.APIURL = "http://127.0.0.1:1/graphql";
  }

  // Answers the pre-run check and a lookup that finds the service "api" with the ID "svc_1".
  void expectLookup() {
    platform->respond("listProjects", {{"projectList", {{"nodes", sys::Json::array()}}}});
    platform->respond("listServices",
                      {{"serviceList", {{"nodes", {{{"id", "svc_1"}, {"name", "api"}}}}}}});
  }

  std::istringstream directIn;
  std::ostringstream directOut, directErr;
  cmd::Context direct{directIn, directOut, directErr};
};

}  // namespace orvex::testsupport
