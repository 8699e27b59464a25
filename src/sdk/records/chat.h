// The records of one area: Chat. See sdk/records/record.h for how records map to JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/records/record.h"

namespace orvex::sdk {

struct ChatMessage {
  std::int64_t Seq = 0;
  sys::InlineString MessageID;
  sys::InlineString SenderID;
  sys::InlineString SenderName;
  sys::InlineString Channel;
  sys::InlineString Content;
  sys::InlineString Metadata;  // one text value, as the platform sends it
  sys::InlineString CreatedAt;
};
inline auto fieldsOf(const ChatMessage&) {
  return std::tuple{
      field("seq", &ChatMessage::Seq),           field("messageId", &ChatMessage::MessageID),
      field("senderId", &ChatMessage::SenderID), field("senderName", &ChatMessage::SenderName),
      field("channel", &ChatMessage::Channel),   field("content", &ChatMessage::Content),
      field("metadata", &ChatMessage::Metadata), field("createdAt", &ChatMessage::CreatedAt),
  };
}
ORVEX_SDK_JSON(ChatMessage);

struct ReadChatResult {
  std::vector<ChatMessage> Messages;
  std::int64_t NextCursor = 0;  // pass it to read the next page
  bool HasMore = false;
};
inline auto fieldsOf(const ReadChatResult&) {
  return std::tuple{
      field("messages", &ReadChatResult::Messages),
      field("nextCursor", &ReadChatResult::NextCursor),
      field("hasMore", &ReadChatResult::HasMore),
  };
}
ORVEX_SDK_JSON(ReadChatResult);

struct SendChatResult {
  std::int64_t Seq = 0;
  sys::InlineString MessageID;
};
inline auto fieldsOf(const SendChatResult&) {
  return std::tuple{
      field("seq", &SendChatResult::Seq),
      field("messageId", &SendChatResult::MessageID),
  };
}
ORVEX_SDK_JSON(SendChatResult);

}  // namespace orvex::sdk
