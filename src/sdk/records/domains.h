// The records of one area: DNS zones and records, custom domains. See sdk/records/record.h for how
// records map to JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/records/record.h"

namespace orvex::sdk {

// Carries what the platform reports about DNS zones, the records in them, and the outcome of
// attaching a domain to a service or removing it. The structs are independent of one another: none
// contains another, and each pairs with the fieldsOf list under it. None of the lists gives a
// rule, so every key is written even when its value is empty.
struct DNSZone {
  sys::InlineString ID;
  sys::InlineString Zone;  // the domain name
  sys::InlineString Status;
  sys::InlineString Error;
  sys::InlineString CreatedAt;
};
inline auto fieldsOf(const DNSZone&) {
  return std::tuple{
      field("id", &DNSZone::ID),
      field("zone", &DNSZone::Zone),
      field("status", &DNSZone::Status),
      field("error", &DNSZone::Error),
      field("createdAt", &DNSZone::CreatedAt),
  };
}
ORVEX_SDK_JSON(DNSZone);

struct ZoneRecord {
  sys::InlineString ID;
  sys::InlineString Name;
  sys::InlineString Type;
  sys::InlineString Content;
  // Stays 0 when the key is absent or null, so 0 does not prove that the platform sent a zero.
  std::int64_t TTL = 0;  // seconds
  bool Managed = false;  // maintained by the platform itself
  sys::InlineString CreatedAt;
};
inline auto fieldsOf(const ZoneRecord&) {
  return std::tuple{
      field("id", &ZoneRecord::ID),
      field("name", &ZoneRecord::Name),
      field("type", &ZoneRecord::Type),
      field("content", &ZoneRecord::Content),
      field("ttl", &ZoneRecord::TTL),
      field("managed", &ZoneRecord::Managed),
      field("createdAt", &ZoneRecord::CreatedAt),
  };
}
ORVEX_SDK_JSON(ZoneRecord);

struct AddDomainResult {
  sys::InlineString ServiceID;
  sys::InlineString Domain;
  sys::InlineString Status;
  sys::InlineString Message;
};
// Returns four entries whose members share one type, so a key paired with the wrong member would
// still compile and only show up as swapped values.
inline auto fieldsOf(const AddDomainResult&) {
  return std::tuple{
      field("serviceId", &AddDomainResult::ServiceID),
      field("domain", &AddDomainResult::Domain),
      field("status", &AddDomainResult::Status),
      field("message", &AddDomainResult::Message),
  };
}
ORVEX_SDK_JSON(AddDomainResult);

struct RemoveDomainResult {
  sys::InlineString ServiceID;
  sys::InlineString Message;
};
inline auto fieldsOf(const RemoveDomainResult&) {
  return std::tuple{
      field("serviceId", &RemoveDomainResult::ServiceID),
      field("message", &RemoveDomainResult::Message),
  };
}
ORVEX_SDK_JSON(RemoveDomainResult);

}  // namespace orvex::sdk
