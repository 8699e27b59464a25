// Client methods: workspace and project chat channels.
#include "sdk/client.h"

namespace orvex::sdk {

Result<SendChatResult> Client::SendChatMessage(const std::string& workspaceSlug,
                                               const std::string& channel,
                                               const std::string& content) const {
  return sendChatMessage(gql_, workspaceSlug, optStr(channel), content)
      .map([](SendChatMessageData&& data) { return std::move(data.ChatSend); });
}

// A cursor of 0 is sent as null, so the first page is the one without a cursor.
Result<ReadChatResult> Client::ReadChat(const std::string& workspaceSlug,
                                        const std::string& channel, std::int64_t cursor,
                                        std::int64_t limit) const {
  return readChat(gql_, workspaceSlug, optStr(channel), optInt(cursor), optInt(limit))
      .map([](ReadChatData&& data) { return std::move(data.ChatRead); });
}

}  // namespace orvex::sdk
