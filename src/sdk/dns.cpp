// Client methods: DNS zones and their records.
#include "sdk/client.h"

namespace orvex::sdk {

Result<std::vector<DNSZone>> Client::ListDNSZones(const std::string& workspaceSlug) const {
  return listDNSZones(gql_, optStr(workspaceSlug)).map([](ListDNSZonesData&& data) {
    return std::move(data.DNSListZones);
  });
}

Result<std::vector<ZoneRecord>> Client::ListDNSRecords(const std::string& zone,
                                                       const std::string& workspaceSlug) const {
  return listDNSRecords(gql_, zone, optStr(workspaceSlug)).map([](ListDNSRecordsData&& data) {
    return std::move(data.DNSListRecords);
  });
}

Result<ZoneRecord> Client::AddDNSRecord(const std::string& zone, const std::string& name,
                                        const std::string& recordType, const std::string& content,
                                        std::int64_t ttl, const std::string& workspaceSlug) const {
  return addDNSRecord(gql_, zone, name, recordType, content, optInt(ttl), optStr(workspaceSlug))
      .map([](AddDNSRecordData&& data) { return std::move(data.DNSAddRecord); });
}

Status Client::DeleteDNSRecord(const std::string& zone, const std::string& recordId,
                               const std::string& workspaceSlug) const {
  return deleteDNSRecord(gql_, zone, recordId, optStr(workspaceSlug))
      .map([](DeleteDNSRecordData&&) {});
}

}  // namespace orvex::sdk
