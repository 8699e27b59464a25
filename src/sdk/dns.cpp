// Client methods: DNS zones and their records.
#include "sdk/client.h"

namespace orvex::sdk {

// The lambda receives the decoded record as an rvalue, so the zone vector is moved out rather than
// copied.
Result<std::vector<DNSZone>> Client::ListDNSZones(const std::string& workspaceSlug) const {
  return listDNSZones(gql_, optStr(workspaceSlug)).map([](ListDNSZonesData&& data) {
    return std::move(data.DNSListZones);
  });
}

// zone is sent as the caller spelled it, since this method does not check or normalise it.
Result<std::vector<ZoneRecord>> Client::ListDNSRecords(const std::string& zone,
                                                       const std::string& workspaceSlug) const {
  return listDNSRecords(gql_, zone, optStr(workspaceSlug)).map([](ListDNSRecordsData&& data) {
    return std::move(data.DNSListRecords);
  });
}

// The first four arguments are all strings, so swapping two of them would still compile.
// record.type travels as the "recordType" variable.
Result<ZoneRecord> Client::AddDNSRecord(const NewDNSRecord& record,
                                        const std::string& workspaceSlug) const {
  return addDNSRecord(gql_, record.zone, record.name, record.type, record.content,
                      optInt(record.ttl), optStr(workspaceSlug))
      .map([](AddDNSRecordData&& data) { return std::move(data.DNSAddRecord); });
}

// The empty lambda drops the decoded record, so the caller learns only whether the call succeeded.
Status Client::DeleteDNSRecord(const std::string& zone, const std::string& recordId,
                               const std::string& workspaceSlug) const {
  return deleteDNSRecord(gql_, zone, recordId, optStr(workspaceSlug))
      .map([](DeleteDNSRecordData&&) {});
}

}  // namespace orvex::sdk
