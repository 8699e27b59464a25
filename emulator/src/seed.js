'use strict';
// Builds a fresh State from a seed document. Areas load in a fixed order (users, workspaces
// with their members and invites, repositories, projects with services and template
// instances, zones, chat), so identifiers and every derived value depend only on the seed.
// The seed format is described in emulator/README.md.

const fs = require('node:fs');
const path = require('node:path');
const { State } = require('./state');
const { Clock } = require('./util');
const accounts = require('./accounts');
const projects = require('./projects');
const services = require('./services');
const repos = require('./repos');
const templates = require('./templates');
const dns = require('./dns');
const chat = require('./chat');

const BUILTIN_SEED = path.join(__dirname, '..', 'seed', 'demo.json');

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

module.exports = { loadSeed, readSeedFile, primaryKey, BUILTIN_SEED };
