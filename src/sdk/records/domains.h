// The records of one area: DNS zones and records, custom domains. See sdk/records/record.h for how
// records map to JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/records/record.h"

namespace orvex::sdk {

struct DNSZone {
  std::string ID;
  std::string Zone;  // the domain name
  std::string Status;
  std::string Error;
  std::string CreatedAt;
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
  std::string ID;
  std::string Name;
  std::string Type;
  std::string Content;
  std::int64_t TTL = 0;  // seconds
  bool Managed = false;  // maintained by the platform itself
  std::string CreatedAt;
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
  std::string ServiceID;
  std::string Domain;
  std::string Status;
  std::string Message;
};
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
  std::string ServiceID;
  std::string Message;
};
inline auto fieldsOf(const RemoveDomainResult&) {
  return std::tuple{
      field("serviceId", &RemoveDomainResult::ServiceID),
      field("message", &RemoveDomainResult::Message),
  };
}
ORVEX_SDK_JSON(RemoveDomainResult);

}  // namespace orvex::sdk
