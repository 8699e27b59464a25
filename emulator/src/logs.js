'use strict';
// Build and runtime logs of services. Each deployment writes a fresh build log; the running
// service writes runtime lines. Queries honour the type, a text filter, a time window and a
// limit (the newest matching entries, oldest first), and say whether more entries matched.

const { platformError, formatTime, stableUnit, quote } = require('./util');

const DEFAULT_LIMIT = 100;
const MAX_LIMIT = 500;

// Seconds from a number or a duration text such as "90s", "5m", "2h" or "1d".
function seconds(value) {
  if (typeof value === 'number') return value;
  const m = /^(\d+(?:\.\d+)?)(s|m|h|d)$/.exec(String(value));
  if (!m) throw new Error(`seed: invalid duration ${quote(value)}`);
  return parseFloat(m[1]) * { s: 1, m: 60, h: 3600, d: 86400 }[m[2]];
}

// Entries keep whole seconds, the precision of their time stamps, so that a time window
// given with a shown time stamp includes that entry.
function entry(ms, level, message, attributes = '{}') {
  const whole = Math.floor(ms / 1000) * 1000;
  return { ms: whole, timestamp: formatTime(whole), level, message, attributes };
}

// Seeded entries give either an absolute `timestamp` or `ago` (seconds or a duration text)
// relative to the clock at load time.
function seededEntries(state, list) {
  const now = state.clock.nowMs();
  return (list || []).map((e) => {
    const ms = e.timestamp ? Date.parse(e.timestamp) : now - seconds(e.ago ?? 0) * 1000;
    if (Number.isNaN(ms)) throw new Error(`seed: invalid log timestamp ${quote(e.timestamp)}`);
    const attrs = typeof e.attributes === 'string' ? e.attributes : JSON.stringify(e.attributes || {});
    return entry(ms, e.level || 'info', e.message || '', attrs);
  });
}

const PATHS = ['/api/items', '/api/users/42', '/healthz', '/api/orders', '/', '/api/search?q=boots'];

// Synthetic request lines, one every `intervalSeconds`, the last one `endAgo` before now.
// Every 17th line is a warning and every 41st an error, so filters have something to find.
function generatedRuntime(state, svc, { count = 0, intervalSeconds = 30, endAgo = 0 }) {
  const end = state.clock.nowMs() - seconds(endAgo) * 1000;
  const out = [];
  for (let i = 0; i < count; i++) {
    const ms = end - (count - 1 - i) * seconds(intervalSeconds) * 1000;
    const path = PATHS[Math.floor(stableUnit(svc.name, 'path', i) * PATHS.length)];
    const took = 3 + Math.floor(stableUnit(svc.name, 'ms', i) * 120);
    if (i % 41 === 40) {
      out.push(entry(ms, 'error', `GET ${path} 500 ${took}ms: upstream timeout after 30s`,
        JSON.stringify({ path, status: 500 })));
    } else if (i % 17 === 16) {
      out.push(entry(ms, 'warn', `GET ${path} 429 ${took}ms: rate limit reached`,
        JSON.stringify({ path, status: 429 })));
    } else {
      out.push(entry(ms, 'info', `GET ${path} 200 ${took}ms`, JSON.stringify({ path, status: 200 })));
    }
  }
  return out;
}

function loadServiceLogs(state, svc, logs) {
  svc.logs = { BUILD: [], RUNTIME: [] };
  if (!logs) return;
  svc.logs.BUILD = seededEntries(state, logs.build);
  svc.logs.RUNTIME = seededEntries(state, logs.runtime);
  if (logs.generateRuntime) {
    svc.logs.RUNTIME = [...generatedRuntime(state, svc, logs.generateRuntime), ...svc.logs.RUNTIME];
  }
  svc.logs.RUNTIME.sort((a, b) => a.ms - b.ms);
  svc.logs.BUILD.sort((a, b) => a.ms - b.ms);
}

// The build log of a new deployment, ending now. A plan that ends in failure gets the
// failure's message as its last, error-level line.
function writeBuildLog(state, svc, finalStep) {
  const lines = [];
  if (svc.source === 'image') {
    lines.push(['info', `Pulling image ${svc.image}`]);
    lines.push(['info', `Image ${svc.image} pulled`]);
  } else {
    lines.push(['info', `Cloning ${svc.repo} (branch ${svc.branch || 'main'})`]);
    lines.push(['info', `Checked out commit ${svc.commitHash.slice(0, 12)}`]);
    const pack = svc.buildPack || 'railpack';
    lines.push(['info', `Building with ${pack}`]);
    if (svc.buildCommand) lines.push(['info', `Running build command: ${svc.buildCommand}`]);
    else lines.push(['info', 'Installing dependencies']);
    if (svc.publishDirectory) lines.push(['info', `Publishing directory ${svc.publishDirectory}`]);
    const failed = ['failed', 'error'].includes(String(finalStep.status).toLowerCase());
    if (failed) {
      lines.push(['error', `Build failed: ${finalStep.errorMessage || 'build exited with code 1'}`]);
    } else {
      lines.push(['warn', 'npm WARN deprecated inflight@1.0.6: this module is not supported']);
      lines.push(['info', 'Build completed']);
      lines.push(['info', 'Pushing image to registry']);
    }
  }
  const now = state.clock.nowMs();
  svc.logs.BUILD = lines.map(([level, message], i) =>
    entry(now - (lines.length - 1 - i) * 1000, level, message, JSON.stringify({ deployment: svc.deploymentId })),
  );
}

function appendRuntime(state, svc, level, message) {
  svc.logs.RUNTIME.push(entry(state.clock.nowMs(), level, message));
}

function parseBound(text, what) {
  if (text === null || text === undefined || text === '') return null;
  const ms = Date.parse(text);
  if (Number.isNaN(ms) || !/^\d{4}-\d{2}-\d{2}T/.test(text)) {
    throw platformError(`invalid ${what} ${quote(text)}: use an RFC 3339 time`);
  }
  return ms;
}

const resolvers = {
  Query: {
    serviceLogs(_, { input }, { state, user }) {
      if (input.serviceId === '') throw platformError('serviceId is required');
      const svc = state.findService(user, { serviceId: input.serviceId });
      const type = String(input.logType).toUpperCase();
      if (type !== 'BUILD' && type !== 'RUNTIME') {
        throw platformError(`invalid logType ${quote(input.logType)}: use BUILD or RUNTIME`);
      }
      const start = parseBound(input.startTime, 'startTime');
      const end = parseBound(input.endTime, 'endTime');
      if (start !== null && end !== null && start > end) {
        throw platformError('startTime must not be after endTime');
      }
      let limit = input.limit ?? DEFAULT_LIMIT;
      if (limit < 1) throw platformError(`invalid limit ${limit}: use 1 to ${MAX_LIMIT}`);
      limit = Math.min(limit, MAX_LIMIT);
      const needle = (input.query || '').toLowerCase();
      const matched = svc.logs[type].filter(
        (e) =>
          (start === null || e.ms >= start) &&
          (end === null || e.ms <= end) &&
          (needle === '' || e.message.toLowerCase().includes(needle)),
      );
      const entries = matched.slice(Math.max(0, matched.length - limit)).map((e) => ({
        timestamp: e.timestamp,
        level: e.level,
        message: e.message,
        attributes: e.attributes,
      }));
      return { entries, hasMore: matched.length > limit };
    },
  },
};

module.exports = { loadServiceLogs, writeBuildLog, appendRuntime, seededEntries, seconds, resolvers };
