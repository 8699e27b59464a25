// Client methods: resource metrics of a service.
#include "sdk/client.h"

namespace orvex::sdk {

// The request has been handed to the transport by the time this returns, so a caller can start
// several and then collect each one from a single thread.
Pending<ServiceMetrics> Client::StartGetMetrics(const std::string& serviceId,
                                                const MetricTimeRange& timeRange,
                                                std::int64_t maxDataPoints) const {
  return getServiceMetrics(gql_, serviceId, timeRange, optInt(maxDataPoints))
      .map([](GetServiceMetricsData&& data) { return std::move(data.ServiceMetrics); });
}

// Blocking form of StartGetMetrics: get() waits for the answer, so calls made this way run one
// after another.
Result<ServiceMetrics> Client::GetMetrics(const std::string& serviceId,
                                          const MetricTimeRange& timeRange,
                                          std::int64_t maxDataPoints) const {
  return StartGetMetrics(serviceId, timeRange, maxDataPoints).get();
}

}  // namespace orvex::sdk
