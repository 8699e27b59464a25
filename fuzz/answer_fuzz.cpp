// The two ways of decoding a 200 answer on the same text: whenever the reader straight into
// the records accepts, the generic tree must accept too and give the same records; the reader
// must never take what the tree refuses. The records read are then written both ways, straight
// from their fields and through the tree, which must give the same text. The first byte picks
// the operation's data record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "sdk/codec.h"
#include "sdk/graphql.h"
#include "sdk/operations.h"

namespace {

using namespace orvex;

template <typename Data>
void compare(const std::string& body) {
  Data read, decoded;
  bool accepted =
      sdk::readAnswer(body, [&](sys::JSONReader& in) { return sdk::codec::readValue(in, read); });
  Status status = sdk::decodeAnswer(
      body, [&](const sys::Json& json) { sdk::codec::decodeValue(json, decoded); });
  if (!accepted) return;
  if (!status || sys::encodeJSON(sys::Json(read)) != sys::encodeJSON(sys::Json(decoded))) {
    std::abort();
  }
  for (int indent : {2, -1}) {
    std::ostringstream direct;
    sys::JSONWriter writer(direct, indent);
    writeJSON(writer, read);
    writer.flush();
    if (direct.str() != sys::encodeJSON(sys::Json(read), indent)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 6) {
    case 0:
      compare<sdk::ListServicesData>(body);
      break;
    case 1:
      compare<sdk::ListProjectsData>(body);
      break;
    case 2:
      compare<sdk::GetServiceMetricsData>(body);
      break;
    case 3:
      compare<sdk::GetServiceLogsData>(body);
      break;
    case 4:
      compare<sdk::GetAccountStatusData>(body);
      break;
    default:
      compare<sdk::ReadChatData>(body);
      break;
  }
  return 0;
}
