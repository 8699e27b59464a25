// The records of one area: Logs. See sdk/records/record.h for how records map to JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/records/record.h"

namespace orvex::sdk {

struct LogsInput {
  sys::InlineString ServiceID;  // always written
  sys::InlineString LogType;    // always written; "BUILD" or "RUNTIME"
  sys::InlineString StartTime;  // left out when empty
  sys::InlineString EndTime;    // left out when empty
  sys::InlineString Query;      // left out when empty
  std::int64_t Limit = 0;       // left out when 0
};
inline auto fieldsOf(const LogsInput&) {
  return std::tuple{
      field("serviceId", &LogsInput::ServiceID),
      field("logType", &LogsInput::LogType),
      field("startTime", &LogsInput::StartTime, kOmitEmpty),
      field("endTime", &LogsInput::EndTime, kOmitEmpty),
      field("query", &LogsInput::Query, kOmitEmpty),
      field("limit", &LogsInput::Limit, kOmitEmpty),
  };
}
ORVEX_SDK_JSON(LogsInput);

struct LogEntry {
  sys::InlineString Timestamp;
  sys::InlineString Level;
  sys::InlineString Message;
  sys::InlineString Attributes;  // one text value, as the platform sends it
};
inline auto fieldsOf(const LogEntry&) {
  return std::tuple{
      field("timestamp", &LogEntry::Timestamp),
      field("level", &LogEntry::Level),
      field("message", &LogEntry::Message),
      field("attributes", &LogEntry::Attributes),
  };
}
ORVEX_SDK_JSON(LogEntry);

struct LogsResult {
  std::vector<LogEntry> Entries;
  bool HasMore = false;  // more entries exist beyond the limit
};
inline auto fieldsOf(const LogsResult&) {
  return std::tuple{
      field("entries", &LogsResult::Entries),
      field("hasMore", &LogsResult::HasMore),
  };
}
ORVEX_SDK_JSON(LogsResult);

}  // namespace orvex::sdk
