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

// The instants the clock may show: the years RFC 3339 can write (0000 to 9999). Far inside
// what a JS Date holds, so "now" plus an expiry or minus a metrics window stays a valid
// time stamp too.
const MIN_TIME_MS = Date.parse('0000-01-01T00:00:00Z');
const MAX_TIME_MS = Date.parse('9999-12-31T23:59:59Z');

// The emulator's clock: the wall clock unless a test freezes it at a chosen instant. A time
// outside the range above is refused with an Error and leaves the clock as it was.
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
    const ms = typeof text === 'string' ? Date.parse(text) : NaN;
    if (Number.isNaN(ms)) throw new Error(`invalid time ${JSON.stringify(text)}`);
    checkRange(ms, `time ${JSON.stringify(text)}`);
    this.frozen = ms;
  }
  unfreeze() {
    this.frozen = null;
    this.offsetMs = 0;
  }
  advance(seconds) {
    if (typeof seconds !== 'number' || !Number.isFinite(seconds)) {
      throw new Error(`cannot move the clock by ${JSON.stringify(seconds)} seconds: give a finite number`);
    }
    const delta = seconds * 1000;
    checkRange(this.nowMs() + delta, `moving the clock by ${seconds} seconds`);
    if (this.frozen !== null) this.frozen += delta;
    else this.offsetMs += delta;
  }
}

function checkRange(ms, what) {
  if (!(ms >= MIN_TIME_MS && ms <= MAX_TIME_MS)) {
    throw new Error(`${what} leaves the years 0000 to 9999 that the clock can show`);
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
  MIN_TIME_MS,
  MAX_TIME_MS,
  formatTime,
  stableHex,
  stableUnit,
  isBlank,
  SLUG_RE,
  NAME_RE,
  slugify,
  quote,
};
