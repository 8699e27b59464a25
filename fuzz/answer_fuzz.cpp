// The two ways of decoding a 200 answer on the same text: whenever the reader straight into
// the records accepts, the generic tree must accept too and give the same records, unless it
// finds the answer too large to hold; the reader must never take what the tree refuses. The
// records read are then written both ways, straight from their fields and through the tree,
// which must give the same text. Neither way may build more than the answer's allowance (with
// its fixed part made small, so that these short inputs reach it), beside the copies of the
// text it makes: the allocator's count of live bytes is watched while each runs. The first
// byte picks the operation's data record.
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "sdk/codec.h"
#include "sdk/graphql.h"
#include "sdk/operations.h"
#include "sdk/records.h"

namespace {

using namespace orvex;

std::size_t gPeak = 0;

void onMalloc(const volatile void*, std::size_t) {
  gPeak = std::max(gPeak, __sanitizer_get_current_allocated_bytes());
}
void onFree(const volatile void*) {}

// Runs `work` and aborts if it held more than `limit` bytes at any time beyond what was live
// before.
template <typename Work>
auto bounded(std::size_t limit, Work work) {
  const std::size_t before = __sanitizer_get_current_allocated_bytes();
  gPeak = before;
  auto result = work();
  if (gPeak - before > limit) std::abort();
  return result;
}

// The data of the operations whose answers are fuzzed.
using ListServicesData = sdk::DataOf<sdk::ServiceConnection, sdk::kListServicesOperation>;
using ListProjectsData = sdk::DataOf<sdk::ProjectConnection, sdk::kListProjectsOperation>;
using ServiceMetricsData = sdk::DataOf<sdk::ServiceMetrics, sdk::kGetServiceMetricsOperation>;
using ServiceLogsData = sdk::DataOf<sdk::LogsResult, sdk::kGetServiceLogsOperation>;
using AccountStatusData =
    sdk::DataOf<std::optional<sdk::AccountStatus>, sdk::kGetAccountStatusOperation>;
using ReadChatData = sdk::DataOf<sdk::ReadChatResult, sdk::kReadChatOperation>;

template <typename Data>
void compare(const std::string& body) {
  const std::size_t allowance = sdk::answerAllowance(body.size()) - sdk::answerAllowance(0) + 1024;
  // The text copied, repaired and re-spelled, the parser's token and the failure texts.
  const std::size_t limit = allowance + 6 * body.size() + 64 * 1024;
  Data read, decoded;
  sdk::AnswerRead answer = bounded(limit, [&] {
    return sdk::readAnswer(body, allowance, [&](sys::JSONReader& in) {
      if (sdk::codec::readValue(in, read)) return true;
      read = Data{};
      return false;
    });
  });
  const std::string readText = sys::encodeJSON(sys::Json(read));
  read = Data{};
  Status status = bounded(limit, [&] {
    return sdk::decodeAnswer(body, "op", allowance,
                             [&](const sys::Json& json, sdk::codec::Decoding& decoding) {
                               sdk::codec::decodeValue(json, decoded, decoding);
                             });
  });
  if (answer != sdk::AnswerRead::Accepted) return;
  if (!status && status.error().message().find("would take more than") != std::string::npos) {
    return;
  }
  if (!status || readText != sys::encodeJSON(sys::Json(decoded))) std::abort();
  for (int indent : {2, -1}) {
    std::ostringstream direct;
    sys::JSONWriter writer(direct, indent);
    writeJSON(writer, decoded);
    writer.flush();
    if (direct.str() != sys::encodeJSON(sys::Json(decoded), indent)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (__sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) == 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 6) {
    case 0:
      compare<ListServicesData>(body);
      break;
    case 1:
      compare<ListProjectsData>(body);
      break;
    case 2:
      compare<ServiceMetricsData>(body);
      break;
    case 3:
      compare<ServiceLogsData>(body);
      break;
    case 4:
      compare<AccountStatusData>(body);
      break;
    default:
      compare<ReadChatData>(body);
      break;
  }
  return 0;
}
