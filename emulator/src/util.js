'use strict';
// Small helpers shared by every area of the emulator: platform errors, the clock, stable
// identifiers and text checks.

const crypto = require('node:crypto');
const { GraphQLError } = require('graphql');

// An error a resolver raises on purpose. It reaches the client as a GraphQL error with a
// plain message and a machine-readable code in its extensions.
function platformError(message, code = 'BAD_USER_INPUT') {
  return new GraphQLError(message, { extensions: { code } });
}
const notFound = (message) => platformError(message, 'NOT_FOUND');
const forbidden = (message) => platformError(message, 'FORBIDDEN');
const conflict = (message) => platformError(message, 'CONFLICT');

// The emulator's clock: the wall clock unless a test freezes it at a chosen instant.
class Clock {
  constructor() {
    this.frozen = null;
    this.offsetMs = 0;
  }
  nowMs() {
    return this.frozen !== null ? this.frozen : Date.now() + this.offsetMs;
  }
  now() {
    return new Date(this.nowMs());
  }
  iso(offsetMs = 0) {
    return formatTime(this.nowMs() + offsetMs);
  }
  freeze(text) {
    const ms = Date.parse(text);
    if (Number.isNaN(ms)) throw new Error(`invalid time ${JSON.stringify(text)}`);
    this.frozen = ms;
  }
  unfreeze() {
    this.frozen = null;
    this.offsetMs = 0;
  }
  advance(seconds) {
    if (this.frozen !== null) this.frozen += seconds * 1000;
    else this.offsetMs += seconds * 1000;
  }
}

// RFC 3339 in UTC with whole seconds, the form the platform uses for every time stamp.
function formatTime(ms) {
  return new Date(Math.floor(ms / 1000) * 1000).toISOString().replace('.000Z', 'Z');
}

// Deterministic pseudo-random hex of the given length, derived from the parts.
function stableHex(length, ...parts) {
  let out = '';
  for (let i = 0; out.length < length; i++) {
    out += crypto.createHash('sha256').update(parts.join('\u0000') + '\u0000' + i).digest('hex');
  }
  return out.slice(0, length);
}

// A number in [0, 1) derived from the parts; used for reproducible synthetic data.
function stableUnit(...parts) {
  return parseInt(stableHex(8, ...parts), 16) / 0x100000000;
}

function isBlank(value) {
  return value === null || value === undefined || value === '';
}

// Slugs of workspaces and projects: lower-case letters, digits and single hyphens.
const SLUG_RE = /^[a-z0-9](?:[a-z0-9]|-(?=[a-z0-9])){0,39}$/;
function slugify(name) {
  return String(name)
    .normalize('NFKD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 40)
    .replace(/-+$/g, '');
}

// Service, repository and instance names: DNS labels.
const NAME_RE = /^[a-z](?:[a-z0-9]|-(?=[a-z0-9])){0,62}$/;

function quote(text) {
  return JSON.stringify(String(text));
}

module.exports = {
  platformError,
  notFound,
  forbidden,
  conflict,
  Clock,
  formatTime,
  stableHex,
  stableUnit,
  isBlank,
  SLUG_RE,
  NAME_RE,
  slugify,
  quote,
};
