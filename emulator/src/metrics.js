'use strict';
// Resource metrics of services: reproducible synthetic series over the requested window.
// A service that never ran has no data. The number of points per series follows the range
// (one per minute for an hour, ...), is capped by maxDataPoints, and can be set per service
// (seed or control API) to test short, long or empty series.

const { platformError, formatTime, stableUnit } = require('./util');
const { memoryMiB } = require('./accounts');

const RANGES = {
  ONE_HOUR: { seconds: 3600, points: 60 },
  SIX_HOURS: { seconds: 21600, points: 72 },
  TWENTY_FOUR_HOURS: { seconds: 86400, points: 96 },
  SEVEN_DAYS: { seconds: 604800, points: 168 },
  THIRTY_DAYS: { seconds: 2592000, points: 180 },
};

const SERIES = {
  cpuUsage: 'cpu_usage_vcpus',
  memoryUsageMB: 'memory_usage_mb',
  networkReceiveBytesPerSec: 'network_receive_bytes_per_sec',
  networkTransmitBytesPerSec: 'network_transmit_bytes_per_sec',
  diskUsageMB: 'disk_usage_mb',
};

// How many points a series gets before the maxDataPoints cap.
function pointCount(svc, field, range) {
  const override = svc.metrics && svc.metrics.points;
  if (typeof override === 'number') return override;
  if (override && typeof override[field] === 'number') return override[field];
  if (!svc.everActive) return 0;
  if (field === 'diskUsageMB' && svc.volumes.length === 0) return 0;
  return RANGES[range].points;
}

function valueAt(svc, field, i, count) {
  const wave = 0.5 + 0.5 * Math.sin((2 * Math.PI * 3 * i) / Math.max(count, 1) + stableUnit(svc.id, field) * 6);
  const noise = stableUnit(svc.id, field, i);
  const mem = memoryMiB(svc.memory);
  const cpu = parseFloat(svc.vcpus) || 0.25;
  switch (field) {
    case 'cpuUsage':
      return Number((cpu * (0.08 + 0.3 * wave + 0.05 * noise)).toFixed(4));
    case 'memoryUsageMB':
      return Number((mem * (0.3 + 0.25 * wave + 0.05 * noise)).toFixed(1));
    case 'networkReceiveBytesPerSec':
      return Math.round(1500 + 18000 * wave + 2000 * noise);
    case 'networkTransmitBytesPerSec':
      return Math.round(4000 + 45000 * wave + 5000 * noise);
    default: {
      const size = svc.volumes.reduce((sum, v) => sum + v.sizeGi, 0) * 1024;
      return Number((size * 0.2 + i * 0.5 + 10 * noise).toFixed(1));
    }
  }
}

function series(state, svc, field, range, max) {
  const { seconds } = RANGES[range];
  let count = pointCount(svc, field, range);
  if (max !== null && max !== undefined) count = Math.min(count, max);
  const now = state.clock.nowMs();
  const step = (seconds * 1000) / Math.max(count, 1);
  const dataPoints = [];
  for (let i = 0; i < count; i++) {
    dataPoints.push({
      timestamp: formatTime(now - seconds * 1000 + (i + 1) * step),
      value: valueAt(svc, field, i, count),
    });
  }
  return { metric: SERIES[field], dataPoints };
}

const resolvers = {
  Query: {
    serviceMetrics(_, { serviceId, timeRange, maxDataPoints }, { state, user }) {
      if (serviceId === '') throw platformError('serviceId is required');
      const svc = state.findService(user, { serviceId });
      if (maxDataPoints !== null && maxDataPoints !== undefined && maxDataPoints < 1) {
        throw platformError(`invalid maxDataPoints ${maxDataPoints}: must be at least 1`);
      }
      const out = {};
      for (const field of Object.keys(SERIES)) {
        out[field] = series(state, svc, field, timeRange, maxDataPoints);
      }
      return {
        cpuUsage: out.cpuUsage,
        memoryUsageMB: out.memoryUsageMB,
        networkReceiveBytesPerSec: out.networkReceiveBytesPerSec,
        networkTransmitBytesPerSec: out.networkTransmitBytesPerSec,
        memoryLimitMB: memoryMiB(svc.memory),
        cpuLimitVCPUs: parseFloat(svc.vcpus) || 0,
        diskUsageMB: out.diskUsageMB,
        volumeSizeGi: svc.volumes.reduce((sum, v) => sum + v.sizeGi, 0),
      };
    },
  },
};

module.exports = { resolvers };
