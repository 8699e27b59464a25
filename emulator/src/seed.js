'use strict';
// Builds a fresh State from a seed document. Areas load in a fixed order (users, workspaces
// with their members and invites, repositories, projects with services and template
// instances, zones, chat), so identifiers and every derived value depend only on the seed.
// The seed format is described in emulator/README.md.

const fs = require('node:fs');
const path = require('node:path');
const { State } = require('./state');
const { Clock } = require('./util');
const { ShapeError, any, string, boolean, integer, number, oneOf, time, duration, list, mapOf, object, either } = require('./shape');
const accounts = require('./accounts');
const projects = require('./projects');
const services = require('./services');
const repos = require('./repos');
const templates = require('./templates');
const dns = require('./dns');
const chat = require('./chat');

const BUILTIN_SEED = path.join(__dirname, '..', 'seed', 'demo.json');

// ------------------------------------------------------------------ shape
// What each part of a seed must look like (emulator/README.md shows the format). Checked
// before anything loads; the loaders then check references (users, templates, slugs).

const MAX_POINTS = 100000; // per metrics series: bounds the work of one metrics answer
const MAX_GENERATED = 100000; // generated runtime log lines per service

const scalar = either(string, number(-Number.MAX_VALUE, Number.MAX_VALUE), boolean);
const textOrObject = either(string, mapOf(any));
const port = object({ name: string, port: integer(1, 65535), protocol: string, visibility: string });
const volume = object({ name: string, mountPath: string, sizeGi: number(0, Number.MAX_VALUE) });
// Deployment plans are checked by services.normaliseSteps as they load.
const steps = any;
const logEntry = object({ timestamp: time, ago: duration, level: string, message: string, attributes: textOrObject });
const points = either(integer(0, MAX_POINTS), mapOf(integer(0, MAX_POINTS)));

const USER_FIELDS = {
  id: string,
  email: string,
  username: string,
  displayName: string,
  avatarUrl: string,
  githubUsername: string,
  hasGitHubOAuth: boolean,
  hasGitHubApp: boolean,
  subscriptionTier: string,
  githubScopes: list(string),
  defaultWorkspace: string,
  apiKeys: list(string),
};

const template = object(
  {
    slug: string,
    name: string,
    description: string,
    tags: list(string),
    icon: string,
    variables: list(object({
      key: string, type: string, name: string, description: string, required: boolean, sensitive: boolean,
      defaultValue: string, options: list(string), generate: boolean,
    }, { required: ['key'] })),
    services: list(object({
      key: string, name: string, source: string, image: string, memory: string, vcpus: string,
      ports: list(port), volumes: list(volume), env: mapOf(string),
    }, { required: ['key'] })),
    outputs: list(object({ key: string, label: string, description: string, kind: string, sensitive: boolean, value: string }, { required: ['key'] })),
  },
  { required: ['slug'] },
);

const service = object(
  {
    id: string,
    name: string,
    subdomain: string,
    source: oneOf('repo', 'image'),
    repo: string,
    image: string,
    host: string,
    gitProvider: string,
    branch: string,
    commitHash: string,
    status: string,
    errorMessage: string,
    envVars: list(object({ key: string, value: string }, { required: ['key', 'value'] })),
    ports: list(port),
    memory: string,
    vcpus: string,
    customDomain: string,
    customDomainStatus: string,
    buildPack: string,
    buildCommand: string,
    startCommand: string,
    publishDirectory: string,
    rootDirectory: string,
    dockerfilePath: string,
    regions: list(string),
    volumes: list(volume),
    bucket: any,
    destroyTimeoutSeconds: number(0, Number.MAX_VALUE),
    teardownEnabled: boolean,
    teardownOverlapSeconds: number(0, Number.MAX_VALUE),
    teardownDrainingSeconds: number(0, Number.MAX_VALUE),
    createdAt: string,
    updatedAt: string,
    everActive: boolean,
    deployment: object({ steps }),
    logs: object({
      build: list(logEntry),
      runtime: list(logEntry),
      generateRuntime: object({ count: integer(0, MAX_GENERATED), intervalSeconds: duration, endAgo: duration }),
    }),
    metrics: object({ points }),
    files: mapOf(string),
  },
  { required: ['name'] },
);

const workspace = object(
  {
    id: string,
    name: string,
    slug: string,
    description: string,
    createdAt: string,
    members: list(object({ id: string, user: string, role: oneOf('owner', 'admin', 'member'), joinedAt: string }, { required: ['user'] })),
    invites: list(object({
      id: string, user: string, inviter: string, role: string,
      status: oneOf('pending', 'accepted', 'declined', 'revoked'), createdAt: string,
    }, { required: ['user', 'inviter'] })),
    billing: mapOf(any),
    repos: list(object({ id: string, name: string, host: oneOf('orvex', 'github'), description: string, owner: string, createdAt: string }, { required: ['name'] })),
    projects: list(object({
      id: string,
      name: string,
      slug: string,
      default: boolean,
      createdAt: string,
      updatedAt: string,
      services: list(service),
      templateInstances: list(object({
        id: string, template: string, name: string, status: string, variables: mapOf(scalar), createdAt: string,
      }, { required: ['template', 'name'] })),
    })),
    zones: list(object({
      id: string,
      zone: string,
      status: oneOf('active', 'pending', 'error'),
      error: string,
      createdAt: string,
      managedRecords: boolean,
      records: list(object({
        id: string, name: string, type: string, content: string, ttl: integer(0, Number.MAX_SAFE_INTEGER),
        managed: boolean, serviceId: string, createdAt: string,
      }, { required: ['type', 'content'] })),
    }, { required: ['zone'] })),
    chat: list(object({
      channel: string, sender: string, content: string, metadata: textOrObject, createdAt: string, ago: duration,
    }, { required: ['sender', 'content'] })),
  },
  { required: ['slug'] },
);

const SEED = object({
  now: time,
  epoch: string,
  users: list(object(USER_FIELDS)),
  templates: list(template),
  workspaces: list(workspace),
  release: object({ tag: string }),
  oauth: object({ mode: oneOf('page', 'approve', 'deny'), user: string, auto: boolean }),
  deployment: object({ steps }),
});

// Throws an Error naming the first part of the seed that does not fit.
function checkSeed(seed) {
  try {
    SEED(seed, 'seed');
  } catch (e) {
    if (e instanceof ShapeError) throw new Error(e.message);
    throw e;
  }
}

// ------------------------------------------------------------------ loading

function readSeedFile(file) {
  const text = fs.readFileSync(file, 'utf8');
  try {
    return JSON.parse(text);
  } catch (e) {
    throw new Error(`seed ${file}: ${e.message}`);
  }
}

function loadSeed(seed, clock = new Clock()) {
  if (seed === null || typeof seed !== 'object' || Array.isArray(seed)) {
    throw new Error('a seed must be a JSON object');
  }
  checkSeed(seed);
  if (seed.now) clock.freeze(seed.now);
  else clock.unfreeze();
  const state = new State(clock);
  if (seed.epoch) state.epoch = seed.epoch;
  if (seed.release && seed.release.tag !== undefined) state.release.tag = seed.release.tag;
  if (seed.oauth) {
    state.oauth.mode = seed.oauth.mode || (seed.oauth.auto ? 'approve' : 'page');
    state.oauth.user = seed.oauth.user || null;
  }
  if (seed.deployment && seed.deployment.steps) {
    state.deployment.defaultSteps = services.normaliseSteps(seed.deployment.steps);
  }
  accounts.loadUsers(state, seed);
  for (const t of seed.templates || []) templates.loadTemplate(state, t);
  for (const w of seed.workspaces || []) {
    const ws = accounts.loadWorkspace(state, w);
    for (const r of w.repos || []) repos.loadRepo(state, ws, r);
    for (const p of w.projects || []) {
      const project = projects.loadProject(state, ws, p);
      for (const s of p.services || []) services.loadService(state, ws, project, s);
      for (const i of p.templateInstances || []) templates.loadInstance(state, ws, project, i);
    }
    for (const z of w.zones || []) dns.loadZone(state, ws, z);
    chat.loadChat(state, ws, w.chat);
  }
  for (const u of state.users) {
    if (u.defaultWorkspace && !state.workspaces.some((w) => w.slug === u.defaultWorkspace)) {
      throw new Error(`seed: user ${u.username || u.id} has unknown default workspace ${u.defaultWorkspace}`);
    }
  }
  return state;
}

// The key printed at start: the first API key of the first user that has one.
function primaryKey(state) {
  const user = state.users.find((u) => u.apiKeys.length > 0);
  return user ? user.apiKeys[0] : '';
}

module.exports = { loadSeed, readSeedFile, primaryKey, BUILTIN_SEED, USER_FIELDS, logEntry, points };
