'use strict';
// The platform's in-memory state and the lookups every area shares: users and their keys,
// workspaces with membership checks, projects, services. The state lives as long as the
// process (or until a reset through the control API) and is built from a seed by the areas'
// `loadSeed` functions in a fixed order, so the same seed always gives the same state,
// identifiers included.

const { Clock, stableHex, isBlank, notFound, forbidden, platformError, quote } = require('./util');

// Time stamp used for seeded entities that do not give their own.
const DEFAULT_EPOCH = '2025-01-06T09:00:00Z';

class State {
  constructor(clock = new Clock()) {
    this.clock = clock;
    this.counter = 0;
    this.epoch = DEFAULT_EPOCH;
    this.users = [];
    this.keys = new Map(); // API key or OAuth token -> user id
    this.workspaces = [];
    this.projects = [];
    this.services = [];
    this.repos = [];
    this.zones = [];
    this.templates = [];
    this.templateInstances = [];
    this.chat = new Map(); // channel key -> { seq, messages }
    this.release = { tag: 'v0.1.52', notesBytes: 0 };
    this.oauth = { mode: 'page', user: null, clients: new Map(), codes: new Map() };
    this.deployment = { defaultSteps: null, arranged: [] };
  }

  // A new identifier with the given prefix. Identifiers depend only on the order in which
  // entities are created, never on time or chance.
  newId(prefix) {
    this.counter += 1;
    return `${prefix}_${stableHex(12, prefix, this.counter)}`;
  }

  // A secret-looking token, stable for a given state history.
  newToken(prefix, length = 32) {
    this.counter += 1;
    return `${prefix}${stableHex(length, 'token', prefix, this.counter)}`;
  }

  now() {
    return this.clock.iso();
  }

  // ------------------------------------------------------------------ users

  userById(id) {
    return this.users.find((u) => u.id === id) || null;
  }

  // A user named in a seed or an invite: by id, user name or e-mail address.
  userByRef(ref) {
    if (isBlank(ref)) return null;
    const lower = String(ref).toLowerCase();
    return (
      this.users.find((u) => u.id === ref) ||
      this.users.find((u) => u.username.toLowerCase() === lower) ||
      this.users.find((u) => u.email.toLowerCase() === lower) ||
      null
    );
  }

  userByKey(key) {
    const id = this.keys.get(key);
    return id ? this.userById(id) : null;
  }

  // ------------------------------------------------------------------ workspaces

  membership(ws, userId) {
    return ws.members.find((m) => m.userId === userId) || null;
  }

  workspacesOf(user) {
    return this.workspaces.filter((ws) => this.membership(ws, user.id));
  }

  // The user's default workspace: the one named in the account when the user still belongs
  // to it, otherwise the first workspace the user belongs to.
  defaultWorkspaceOf(user) {
    const named = this.workspaces.find((w) => w.slug === user.defaultWorkspace);
    if (named && this.membership(named, user.id)) return named;
    return this.workspacesOf(user)[0] || null;
  }

  // The workspace a request addresses by slug. A blank slug means the default workspace,
  // unless the argument is a required one, where an empty slug names no workspace.
  workspaceForUser(user, slug, { required = false } = {}) {
    if (required && isBlank(slug)) throw platformError('a workspace slug is required');
    if (isBlank(slug)) {
      const ws = this.defaultWorkspaceOf(user);
      if (!ws) throw notFound('you have no workspace yet: create one with workspaceCreate');
      return ws;
    }
    const ws = this.workspaces.find((w) => w.slug === slug);
    if (!ws) throw notFound(`workspace ${quote(slug)} not found`);
    if (!this.membership(ws, user.id)) {
      throw forbidden(`you do not have access to workspace ${quote(slug)}`);
    }
    return ws;
  }

  workspaceByIdForUser(user, id) {
    const ws = this.workspaces.find((w) => w.id === id);
    if (!ws) throw notFound(`workspace ${quote(id)} not found`);
    if (!this.membership(ws, user.id)) {
      throw forbidden(`you do not have access to workspace ${quote(ws.slug)}`);
    }
    return ws;
  }

  requireRole(ws, user, roles, action) {
    const m = this.membership(ws, user.id);
    if (!m || !roles.includes(m.role)) {
      throw forbidden(
        `only ${roles.join(' or ')} members of workspace ${quote(ws.slug)} can ${action}`,
      );
    }
    return m;
  }

  // ------------------------------------------------------------------ projects

  projectsOf(ws) {
    return this.projects.filter((p) => p.workspaceId === ws.id);
  }

  projectBySlug(ws, slug) {
    const p = this.projectsOf(ws).find((x) => x.slug === slug);
    if (!p) throw notFound(`project ${quote(slug)} not found in workspace ${quote(ws.slug)}`);
    return p;
  }

  projectById(ws, id) {
    const p = this.projectsOf(ws).find((x) => x.id === id);
    if (!p) throw notFound(`project ${quote(id)} not found in workspace ${quote(ws.slug)}`);
    return p;
  }

  // The project new services go to when a request names none.
  defaultProject(ws) {
    const projects = this.projectsOf(ws);
    const p = projects.find((x) => x.isDefault) || projects[0];
    if (!p) {
      throw platformError(
        `workspace ${quote(ws.slug)} has no project yet: create one with projectCreate`,
      );
    }
    return p;
  }

  // The project a request addresses by slug or identifier, or null when it names none.
  projectFor(ws, slug, id) {
    if (!isBlank(id)) return this.projectById(ws, id);
    if (!isBlank(slug)) return this.projectBySlug(ws, slug);
    return null;
  }

  // ------------------------------------------------------------------ services

  servicesOf(project) {
    return this.services.filter((s) => s.projectId === project.id);
  }

  servicesOfWorkspace(ws) {
    const ids = new Set(this.projectsOf(ws).map((p) => p.id));
    return this.services.filter((s) => ids.has(s.projectId));
  }

  workspaceOfService(svc) {
    const p = this.projects.find((x) => x.id === svc.projectId);
    return this.workspaces.find((w) => w.id === p.workspaceId);
  }

  projectOfService(svc) {
    return this.projects.find((x) => x.id === svc.projectId);
  }

  // Finds the service a request names, by identifier or by name within the project and
  // workspace the request gives (the default workspace when it gives none; every project of
  // the workspace when it gives no project). Services of workspaces the user does not
  // belong to are not found.
  findService(user, { serviceId, name, project, projectId, workspaceSlug }) {
    if (!isBlank(serviceId)) {
      const svc = this.services.find((s) => s.id === serviceId);
      if (!svc || !this.membership(this.workspaceOfService(svc), user.id)) {
        throw notFound(`service ${quote(serviceId)} not found`);
      }
      return svc;
    }
    if (isBlank(name)) throw platformError('a service name or serviceId is required');
    const ws = this.workspaceForUser(user, workspaceSlug);
    const proj = this.projectFor(ws, project, projectId);
    const pool = proj ? this.servicesOf(proj) : this.servicesOfWorkspace(ws);
    const svc = pool.find((s) => s.name === name);
    if (!svc) {
      const where = proj
        ? `project ${quote(proj.slug)} of workspace ${quote(ws.slug)}`
        : `workspace ${quote(ws.slug)}`;
      throw notFound(`service ${quote(name)} not found in ${where}`);
    }
    return svc;
  }
}

module.exports = { State };
