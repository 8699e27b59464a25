'use strict';
// The control API under /_emulator/ (loopback clients only, no authentication): tests use
// it to reset the state, steer services and deployments, inject faults, and read what the
// client sent. Every answer is JSON; a bad control request gets 400 or 404 with "error".
// emulator/README.md lists the routes.

const { normaliseSteps, forceStatus, serviceRecord } = require('./services');
const { seededEntries } = require('./logs');
const { isBlank } = require('./util');
const { USER_FIELDS, logEntry, points } = require('./seed');
const shape = require('./shape');

class ControlError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

function ok(body = { ok: true }, status = 200) {
  return { status, headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) };
}

// A JSON list built entry by entry into bytes: the recorded-request log can be larger than
// the longest string V8 makes (about 512 MiB), a Buffer cannot.
function okList(items) {
  const parts = [Buffer.from('[')];
  items.forEach((item, i) => parts.push(Buffer.from(`${i ? ',' : ''}${JSON.stringify(item)}`)));
  parts.push(Buffer.from(']'));
  return { status: 200, headers: { 'content-type': 'application/json' }, body: Buffer.concat(parts) };
}

function need(body, key, type) {
  const value = body[key];
  if (type === 'array' ? !Array.isArray(value) : typeof value !== type) {
    throw new ControlError(400, `"${key}" must be ${type === 'array' ? 'an array' : `a ${type}`}`);
  }
  return value;
}

// A service named by id, or by name within an optional workspace and project slug.
function serviceOf(state, body) {
  const matches = state.services.filter((s) => {
    if (!isBlank(body.serviceId)) return s.id === body.serviceId;
    if (s.name !== body.service) return false;
    const ws = state.workspaceOfService(s);
    const project = state.projectOfService(s);
    return (isBlank(body.workspace) || ws.slug === body.workspace) && (isBlank(body.project) || project.slug === body.project);
  });
  if (matches.length === 0) throw new ControlError(404, `no service matches ${JSON.stringify(body.serviceId || body.service)}`);
  if (matches.length > 1) throw new ControlError(400, `several services are named ${JSON.stringify(body.service)}: give "workspace" and "project"`);
  return matches[0];
}

// The longest wait a Node timer can hold; a longer one would fire at once.
const MAX_LATENCY_MS = 2 ** 31 - 1;
const HEADER_NAME_RE = /^[!#$%&'*+.^_`|~0-9A-Za-z-]+$/; // an HTTP token
// Headers that frame the answer or the connection: the emulator sets those itself, and
// HTTP/2 forbids the connection-specific ones.
const FRAMING_HEADERS = ['content-length', 'transfer-encoding', 'connection', 'keep-alive', 'proxy-connection', 'upgrade', 'te'];

// A header value Node can write: visible Latin-1 text and spaces, no CR, LF or other
// control characters.
const headerValue = (v, path) => {
  if (typeof v !== 'string' || !/^[\x20-\x7e\x80-\xff]*$/.test(v)) {
    throw new shape.ShapeError(path, 'must be a header value without control characters');
  }
};

const headers = (v, path) => {
  if (!shape.isObject(v)) throw new shape.ShapeError(path, 'must be an object of header names and values');
  for (const [name, value] of Object.entries(v)) {
    if (!HEADER_NAME_RE.test(name)) throw new shape.ShapeError(path, `has ${JSON.stringify(name)}, which is not a valid header name`);
    if (FRAMING_HEADERS.includes(name.toLowerCase())) {
      throw new shape.ShapeError(path, `has ${JSON.stringify(name)}, which the emulator sets itself`);
    }
    headerValue(value, `${path}.${name}`);
  }
};

const count = shape.integer(0, Number.MAX_SAFE_INTEGER);

// Release notes a test can make the release answer carry, to see how a client takes a large
// answer.
const MAX_NOTES_BYTES = 64 * 1024 * 1024;

const FAULT_FIELDS = {
  operation: shape.string,
  path: shape.string,
  method: shape.string,
  // GraphQL variables the request must carry (each given key with an equal value), so a fault
  // can single out one workspace among concurrent requests of one operation.
  variables: shape.mapOf(shape.any),
  // A final answer: 1xx are interim answers (HTTP/2 cannot send one as the answer).
  status: shape.integer(200, 599),
  body: shape.any,
  contentType: headerValue,
  headers,
  errors: shape.list(shape.object({ message: shape.string }, { required: ['message'] })),
  data: shape.any,
  latencyMs: shape.number(0, MAX_LATENCY_MS),
  drop: shape.boolean,
  refuse: shape.oneOf('stream', 'goaway'),
  truncate: shape.boolean,
  cut: shape.boolean,
  malformed: shape.boolean,
  skip: count,
  times: count,
};
const FAULT = shape.object(FAULT_FIELDS);

// Runs a shape check and turns its complaint into a 400.
function check(value, fits, path) {
  try {
    fits(value, path);
  } catch (e) {
    if (e instanceof shape.ShapeError) throw new ControlError(400, e.message);
    throw e;
  }
}

// Returns the fault as it is stored: header names in lower case, so that they replace the
// emulator's own headers of the same name instead of doubling them.
function checkFault(spec) {
  for (const key of Object.keys(spec)) {
    if (!(key in FAULT_FIELDS)) throw new ControlError(400, `unknown fault setting "${key}"`);
  }
  check(spec, FAULT, 'fault');
  for (const key of ['body', 'contentType', 'headers']) {
    if (spec[key] !== undefined && spec.status === undefined) throw new ControlError(400, `fault.${key} goes with a "status"`);
  }
  const effects = ['status', 'errors', 'latencyMs', 'drop', 'refuse', 'truncate', 'cut', 'malformed'];
  if (!effects.some((k) => spec[k] !== undefined && spec[k] !== false)) {
    throw new ControlError(400, `a fault needs one of ${effects.join(', ')}`);
  }
  if (!spec.headers) return spec;
  return { ...spec, headers: Object.fromEntries(Object.entries(spec.headers).map(([k, v]) => [k.toLowerCase(), v])) };
}

function routes(emu, method, pathname, query, body) {
  const state = emu.state;
  const route = `${method} ${pathname.replace(/\/+$/, '')}`;
  switch (route) {
    case 'GET /_emulator':
      return ok({
        routes: [
          'POST /_emulator/reset',
          'GET /_emulator/state',
          'POST /_emulator/services/status',
          'POST /_emulator/services/metrics',
          'POST /_emulator/services/logs',
          'POST /_emulator/deployments',
          'POST /_emulator/deployments/default',
          'DELETE /_emulator/deployments',
          'POST /_emulator/faults',
          'GET /_emulator/faults',
          'DELETE /_emulator/faults',
          'DELETE /_emulator/faults/{id}',
          'GET /_emulator/requests',
          'DELETE /_emulator/requests',
          'GET /_emulator/counters',
          'DELETE /_emulator/counters',
          'POST /_emulator/clock',
          'POST /_emulator/release',
          'POST /_emulator/oauth',
          'POST /_emulator/users',
        ],
      });

    case 'POST /_emulator/reset': {
      // A seed that fails to load leaves the current state in place.
      try {
        emu.reset(body.seed === undefined ? undefined : body.seed);
      } catch (e) {
        throw new ControlError(400, e.message);
      }
      return ok({ ok: true, apiKey: emu.apiKey() });
    }

    case 'GET /_emulator/state':
      return ok({
        now: state.now(),
        users: state.users.map(({ apiKeys, ...u }) => ({ ...u, apiKeys })),
        workspaces: state.workspaces,
        projects: state.projects,
        services: state.services.map((s) => ({
          ...serviceRecord(state, s),
          workspace: state.workspaceOfService(s).slug,
          project: state.projectOfService(s).slug,
          regions: s.regions,
          volumes: s.volumes,
          bucket: s.bucket,
          deployment: s.deployment,
        })),
        repos: state.repos,
        zones: state.zones,
        templateInstances: state.templateInstances,
        release: state.release,
        oauth: { mode: state.oauth.mode, clients: [...state.oauth.clients.values()] },
      });

    case 'POST /_emulator/services/status': {
      const svc = serviceOf(state, body);
      const status = need(body, 'status', 'string');
      if (status === '') throw new ControlError(400, '"status" must not be empty');
      if (!isBlank(body.errorMessage)) need(body, 'errorMessage', 'string');
      forceStatus(state, svc, status, body.errorMessage);
      return ok({ ok: true, serviceId: svc.id, status: svc.status });
    }

    case 'POST /_emulator/services/metrics': {
      const svc = serviceOf(state, body);
      if (body.points === undefined) throw new ControlError(400, '"points" is required');
      check(body.points, points, 'points');
      svc.metrics = { points: body.points };
      return ok({ ok: true, serviceId: svc.id });
    }

    case 'POST /_emulator/services/logs': {
      const svc = serviceOf(state, body);
      const type = String(body.type || 'RUNTIME').toUpperCase();
      if (type !== 'BUILD' && type !== 'RUNTIME') throw new ControlError(400, '"type" must be BUILD or RUNTIME');
      check(need(body, 'entries', 'array'), shape.list(logEntry), 'entries');
      let entries;
      try {
        entries = seededEntries(state, body.entries);
      } catch (e) {
        throw new ControlError(400, e.message);
      }
      svc.logs[type] = body.replace ? entries : [...svc.logs[type], ...entries];
      svc.logs[type].sort((a, b) => a.ms - b.ms);
      return ok({ ok: true, count: svc.logs[type].length });
    }

    case 'POST /_emulator/deployments': {
      let steps;
      try {
        steps = normaliseSteps(body.steps);
      } catch (e) {
        throw new ControlError(400, e.message);
      }
      if (!isBlank(body.service)) need(body, 'service', 'string');
      if (body.times !== undefined) check(body.times, count, 'times');
      state.deployment.arranged.push({ service: body.service || null, steps, times: body.times ?? 1 });
      return ok();
    }

    case 'POST /_emulator/deployments/default': {
      try {
        state.deployment.defaultSteps = body.steps === null ? null : normaliseSteps(body.steps);
      } catch (e) {
        throw new ControlError(400, e.message);
      }
      return ok();
    }

    case 'DELETE /_emulator/deployments':
      state.deployment.arranged = [];
      state.deployment.defaultSteps = null;
      return ok();

    case 'POST /_emulator/faults': {
      const fault = emu.addFault(checkFault(body));
      return ok({ id: fault.id }, 201);
    }

    case 'GET /_emulator/faults':
      return ok(emu.faults);

    case 'DELETE /_emulator/faults':
      emu.faults = [];
      return ok();

    case 'GET /_emulator/requests': {
      const after = Number(query.get('after') || 0);
      if (!Number.isInteger(after) || after < 0) throw new ControlError(400, '"after" must be a sequence number');
      const list = emu.requests.filter(
        (r) =>
          r.seq > after &&
          (!query.get('operation') || r.operationName === query.get('operation')) &&
          (!query.get('path') || r.path === query.get('path')),
      );
      return okList(list);
    }

    case 'DELETE /_emulator/requests':
      emu.requests = [];
      return ok();

    case 'GET /_emulator/counters':
      return ok(emu.counters);

    case 'DELETE /_emulator/counters':
      emu.resetCounters();
      return ok();

    case 'POST /_emulator/clock': {
      // A refused advance must not leave a new "now" behind: put the clock back.
      const saved = { ...emu.clock };
      try {
        if (body.now === null) emu.clock.unfreeze();
        else if (body.now !== undefined) emu.clock.freeze(body.now);
        if (body.advanceSeconds !== undefined) emu.clock.advance(body.advanceSeconds);
      } catch (e) {
        Object.assign(emu.clock, saved);
        throw new ControlError(400, e.message);
      }
      return ok({ now: emu.clock.iso() });
    }

    case 'POST /_emulator/release':
      if (body.tag !== null && typeof body.tag !== 'string') throw new ControlError(400, '"tag" must be a string, or null for no release');
      if (body.notesBytes !== undefined && !(Number.isInteger(body.notesBytes) && body.notesBytes >= 0 && body.notesBytes <= MAX_NOTES_BYTES)) {
        throw new ControlError(400, `"notesBytes" must be an integer from 0 to ${MAX_NOTES_BYTES}`);
      }
      state.release.tag = body.tag;
      state.release.notesBytes = body.notesBytes || 0;
      return ok();

    case 'POST /_emulator/oauth': {
      const mode = need(body, 'mode', 'string');
      if (!['page', 'approve', 'deny'].includes(mode)) throw new ControlError(400, '"mode" must be page, approve or deny');
      state.oauth.mode = mode;
      if (!isBlank(body.user)) need(body, 'user', 'string');
      if (body.user !== undefined) state.oauth.user = body.user;
      return ok();
    }

    case 'POST /_emulator/users': {
      const user = state.userByRef(need(body, 'user', 'string'));
      if (!user) throw new ControlError(404, `no user ${JSON.stringify(body.user)}`);
      const editable = ['email', 'username', 'displayName', 'avatarUrl', 'githubUsername', 'hasGitHubOAuth', 'hasGitHubApp', 'subscriptionTier', 'githubScopes', 'defaultWorkspace'];
      const set = body.set === undefined ? {} : body.set;
      check(set, shape.mapOf(shape.any), 'set');
      for (const [key, value] of Object.entries(set)) {
        if (!editable.includes(key)) throw new ControlError(400, `cannot set "${key}" of a user`);
        if (value === null) throw new ControlError(400, `set.${key} must not be null`);
        check(value, USER_FIELDS[key], `set.${key}`);
      }
      const keys = body.addApiKeys === undefined ? [] : body.addApiKeys;
      check(keys, shape.list(shape.line), 'addApiKeys');
      if (keys.includes('')) throw new ControlError(400, 'addApiKeys must not hold an empty key');
      Object.assign(user, set);
      for (const key of keys) {
        user.apiKeys.push(key);
        state.keys.set(key, user.id);
      }
      return ok({ ok: true, id: user.id });
    }

    default: {
      const m = /^DELETE \/_emulator\/faults\/([^/]+)$/.exec(route);
      if (m) {
        const before = emu.faults.length;
        emu.faults = emu.faults.filter((f) => f.id !== m[1]);
        if (emu.faults.length === before) throw new ControlError(404, `no fault ${m[1]}`);
        return ok();
      }
      throw new ControlError(404, `no control route ${route}`);
    }
  }
}

const JSON_TYPE = /^application\/json\s*(;|$)/i;

function handleControl(emu, { method, pathname, searchParams, headers, raw, body }) {
  // A web page can send a POST with a text/plain (or no) body to 127.0.0.1 without asking
  // first; insisting on JSON makes the browser ask, and the emulator never says yes.
  if ((method === 'POST' || raw !== '') && !JSON_TYPE.test(headers['content-type'] || '')) {
    return ok({ error: 'control requests with a body need "Content-Type: application/json"' }, 415);
  }
  if (raw !== '' && body === undefined) return ok({ error: 'the control request body is not valid JSON' }, 400);
  if (raw !== '' && !shape.isObject(body)) return ok({ error: 'the control request body must be a JSON object' }, 400);
  const input = body || {};
  try {
    return routes(emu, method, pathname, searchParams, input);
  } catch (e) {
    if (e instanceof ControlError) return ok({ error: e.message }, e.status);
    throw e;
  }
}

module.exports = { handleControl };
