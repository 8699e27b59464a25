// The records of one area: Metrics. See sdk/records/record.h for how records map to JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/records/record.h"

namespace orvex::sdk {

// The window of a metrics query, sent as the enumeration's text.
using MetricTimeRange = std::string;
inline constexpr const char* kMetricTimeRangeOneHour = "ONE_HOUR";
inline constexpr const char* kMetricTimeRangeSixHours = "SIX_HOURS";
inline constexpr const char* kMetricTimeRangeTwentyFourHours = "TWENTY_FOUR_HOURS";
inline constexpr const char* kMetricTimeRangeSevenDays = "SEVEN_DAYS";
inline constexpr const char* kMetricTimeRangeThirtyDays = "THIRTY_DAYS";

struct MetricDataPoint {
  sys::InlineString Timestamp;
  double Value = 0;
};
inline auto fieldsOf(const MetricDataPoint&) {
  return std::tuple{
      field("timestamp", &MetricDataPoint::Timestamp),
      field("value", &MetricDataPoint::Value),
  };
}
ORVEX_SDK_JSON(MetricDataPoint);

struct MetricSeries {
  sys::InlineString Metric;
  std::vector<MetricDataPoint> DataPoints;  // in the order the platform sends them
};
inline auto fieldsOf(const MetricSeries&) {
  return std::tuple{
      field("metric", &MetricSeries::Metric),
      field("dataPoints", &MetricSeries::DataPoints),
  };
}
ORVEX_SDK_JSON(MetricSeries);

struct ServiceMetrics {
  MetricSeries CPUUsage;                    // vCPUs
  MetricSeries MemoryUsageMB;               // megabytes
  MetricSeries NetworkReceiveBytesPerSec;   // bytes per second
  MetricSeries NetworkTransmitBytesPerSec;  // bytes per second
  double MemoryLimitMB = 0;
  double CPULimitVCPUs = 0;
  MetricSeries DiskUsageMB;
  std::int64_t VolumeSizeGi = 0;
};
inline auto fieldsOf(const ServiceMetrics&) {
  return std::tuple{
      field("cpuUsage", &ServiceMetrics::CPUUsage),
      field("memoryUsageMB", &ServiceMetrics::MemoryUsageMB),
      field("networkReceiveBytesPerSec", &ServiceMetrics::NetworkReceiveBytesPerSec),
      field("networkTransmitBytesPerSec", &ServiceMetrics::NetworkTransmitBytesPerSec),
      field("memoryLimitMB", &ServiceMetrics::MemoryLimitMB),
      field("cpuLimitVCPUs", &ServiceMetrics::CPULimitVCPUs),
      field("diskUsageMB", &ServiceMetrics::DiskUsageMB),
      field("volumeSizeGi", &ServiceMetrics::VolumeSizeGi),
  };
}
ORVEX_SDK_JSON(ServiceMetrics);

}  // namespace orvex::sdk
