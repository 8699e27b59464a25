// One platform request through the SDK, for bench/request: `orvex_request_driver URL KEY`
// sends listWorkspaces to the GraphQL endpoint URL with the API key and exits 0 on success;
// `orvex_request_driver --body` prints the request body it sends, for the curl reference.
#include <cstdio>
#include <cstring>
#include <string>

#include "sdk/client.h"
#include "sdk/graphql.h"
#include "sdk/operations.h"
#include "sdk/records.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--body") == 0) {
    for (const auto& entry : orvex::sdk::operationDocuments()) {
      if (std::strcmp(entry.name, "listWorkspaces") == 0) {
        std::fputs(orvex::sdk::encodeRequest({entry.document, std::nullopt, entry.name}).c_str(),
                   stdout);
        return 0;
      }
    }
    return 1;
  }
  if (argc != 3) {
    std::fputs("usage: orvex_request_driver URL KEY | --body\n", stderr);
    return 2;
  }
  auto workspaces =
      orvex::sdk::NewClient({.apiKey = argv[2], .endpoint = argv[1]}).ListWorkspaces();
  if (!workspaces) {
    std::fprintf(stderr, "%s\n", workspaces.error().message().c_str());
    return 1;
  }
  return workspaces->empty() ? 1 : 0;
}
