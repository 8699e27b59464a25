'use strict';
// The control API under /_emulator/ (loopback clients only, no authentication): tests use
// it to reset the state, steer services and deployments, inject faults, and read what the
// client sent. Every answer is JSON; a bad control request gets 400 or 404 with "error".
// emulator/README.md lists the routes.

const { normaliseSteps, forceStatus, serviceRecord } = require('./services');
const { seededEntries } = require('./logs');
const { isBlank } = require('./util');

class ControlError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

function ok(body = { ok: true }, status = 200) {
  return { status, headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) };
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

const FAULT_KEYS = new Set([
  'operation', 'path', 'method', 'status', 'body', 'contentType', 'headers', 'errors', 'data',
  'latencyMs', 'drop', 'truncate', 'cut', 'malformed', 'skip', 'times',
]);

function checkFault(spec) {
  for (const key of Object.keys(spec)) {
    if (!FAULT_KEYS.has(key)) throw new ControlError(400, `unknown fault setting "${key}"`);
  }
  if (spec.errors !== undefined) {
    if (!Array.isArray(spec.errors) || spec.errors.some((e) => !e || typeof e.message !== 'string')) {
      throw new ControlError(400, '"errors" must be a list of objects with a "message"');
    }
  }
  const effects = ['status', 'errors', 'latencyMs', 'drop', 'truncate', 'cut', 'malformed'];
  if (!effects.some((k) => spec[k] !== undefined && spec[k] !== false)) {
    throw new ControlError(400, `a fault needs one of ${effects.join(', ')}`);
  }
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
      forceStatus(state, svc, need(body, 'status', 'string'), body.errorMessage);
      return ok({ ok: true, serviceId: svc.id, status: svc.status });
    }

    case 'POST /_emulator/services/metrics': {
      const svc = serviceOf(state, body);
      if (typeof body.points !== 'number' && (typeof body.points !== 'object' || body.points === null)) {
        throw new ControlError(400, '"points" must be a number or an object of numbers per series');
      }
      svc.metrics = { points: body.points };
      return ok({ ok: true, serviceId: svc.id });
    }

    case 'POST /_emulator/services/logs': {
      const svc = serviceOf(state, body);
      const type = String(body.type || 'RUNTIME').toUpperCase();
      if (type !== 'BUILD' && type !== 'RUNTIME') throw new ControlError(400, '"type" must be BUILD or RUNTIME');
      let entries;
      try {
        entries = seededEntries(state, need(body, 'entries', 'array'));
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
      checkFault(body);
      const fault = emu.addFault(body);
      return ok({ id: fault.id }, 201);
    }

    case 'GET /_emulator/faults':
      return ok(emu.faults);

    case 'DELETE /_emulator/faults':
      emu.faults = [];
      return ok();

    case 'GET /_emulator/requests': {
      const after = Number(query.get('after') || 0);
      const list = emu.requests.filter(
        (r) =>
          r.seq > after &&
          (!query.get('operation') || r.operationName === query.get('operation')) &&
          (!query.get('path') || r.path === query.get('path')),
      );
      return ok(list);
    }

    case 'DELETE /_emulator/requests':
      emu.requests = [];
      return ok();

    case 'GET /_emulator/counters':
      return ok(emu.counters);

    case 'DELETE /_emulator/counters':
      emu.counters = { requests: 0, graphql: 0, operations: {}, connections: 0, tlsHandshakes: 0, tlsFailures: 0 };
      emu.epoch += 1;
      return ok();

    case 'POST /_emulator/clock': {
      try {
        if (body.now === null) emu.clock.unfreeze();
        else if (body.now !== undefined) emu.clock.freeze(body.now);
        if (body.advanceSeconds !== undefined) emu.clock.advance(Number(body.advanceSeconds));
      } catch (e) {
        throw new ControlError(400, e.message);
      }
      return ok({ now: emu.clock.iso() });
    }

    case 'POST /_emulator/release':
      if (body.tag !== null && typeof body.tag !== 'string') throw new ControlError(400, '"tag" must be a string, or null for no release');
      state.release.tag = body.tag;
      return ok();

    case 'POST /_emulator/oauth': {
      const mode = need(body, 'mode', 'string');
      if (!['page', 'approve', 'deny'].includes(mode)) throw new ControlError(400, '"mode" must be page, approve or deny');
      state.oauth.mode = mode;
      if (body.user !== undefined) state.oauth.user = body.user;
      return ok();
    }

    case 'POST /_emulator/users': {
      const user = state.userByRef(need(body, 'user', 'string'));
      if (!user) throw new ControlError(404, `no user ${JSON.stringify(body.user)}`);
      const editable = ['email', 'username', 'displayName', 'avatarUrl', 'githubUsername', 'hasGitHubOAuth', 'hasGitHubApp', 'subscriptionTier', 'githubScopes', 'defaultWorkspace'];
      for (const [key, value] of Object.entries(body.set || {})) {
        if (!editable.includes(key)) throw new ControlError(400, `cannot set "${key}" of a user`);
        user[key] = value;
      }
      for (const key of body.addApiKeys || []) {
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

function handleControl(emu, { method, pathname, searchParams, raw, body }) {
  if (raw !== '' && body === undefined) return ok({ error: 'the control request body is not valid JSON' }, 400);
  const input = body && typeof body === 'object' && !Array.isArray(body) ? body : {};
  try {
    return routes(emu, method, pathname, searchParams, input);
  } catch (e) {
    if (e instanceof ControlError) return ok({ error: e.message }, e.status);
    throw e;
  }
}

module.exports = { handleControl };
