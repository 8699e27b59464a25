'use strict';
// Checks JSON input from tests (seeds, control API bodies) against a small description of
// its shape before anything is applied, so a bad document is refused as a whole with the
// path of the first bad value, instead of being half-applied or breaking a later request.
//
// A shape is a function (value, path) that throws a ShapeError. Object shapes ignore keys
// they do not describe (a seed may carry notes), and treat null like an absent key unless
// the key is required.

const { MIN_TIME_MS, MAX_TIME_MS } = require('./util');

class ShapeError extends Error {
  constructor(path, complaint) {
    super(`${path} ${complaint}`);
    this.path = path;
    this.complaint = complaint;
  }
}

const fail = (path, what) => {
  throw new ShapeError(path, `must be ${what}`);
};

const any = () => {};
const string = (v, path) => typeof v === 'string' || fail(path, 'a string');
const boolean = (v, path) => typeof v === 'boolean' || fail(path, 'true or false');

function integer(min, max) {
  return (v, path) => (Number.isInteger(v) && v >= min && v <= max) || fail(path, `an integer from ${min} to ${max}`);
}

function number(min, max) {
  return (v, path) => (typeof v === 'number' && v >= min && v <= max) || fail(path, `a number from ${min} to ${max}`);
}

function oneOf(...values) {
  return (v, path) => values.includes(v) || fail(path, `one of ${values.map((x) => JSON.stringify(x)).join(', ')}`);
}

// A text without control characters, e.g. what ends up in an HTTP header.
const line = (v, path) => (typeof v === 'string' && !/[\u0000-\u001f\u007f]/.test(v)) || fail(path, 'a string without control characters');

// An instant as text that Date.parse reads, inside the years the clock can show.
const time = (v, path) => {
  const ms = typeof v === 'string' ? Date.parse(v) : NaN;
  if (!(ms >= MIN_TIME_MS && ms <= MAX_TIME_MS)) fail(path, 'an RFC 3339 time in the years 0000 to 9999');
};

// A span of time back from now: seconds, or a text such as "90s", "5m", "2h" or "1d". At
// most ten thousand years either way, so now minus it is still a time.
const MAX_SPAN_SECONDS = 10000 * 365 * 86400;
const duration = (v, path) => {
  const m = typeof v === 'string' ? /^(\d+(?:\.\d+)?)(s|m|h|d)$/.exec(v) : null;
  const seconds = typeof v === 'number' ? Math.abs(v) : m ? parseFloat(m[1]) * { s: 1, m: 60, h: 3600, d: 86400 }[m[2]] : NaN;
  if (!(seconds <= MAX_SPAN_SECONDS)) fail(path, 'a number of seconds or a duration like "5m" (at most 10000 years)');
};

function list(item, { min = 0 } = {}) {
  return (v, path) => {
    if (!Array.isArray(v)) fail(path, 'a list');
    if (v.length < min) fail(path, `a list of at least ${min}`);
    v.forEach((x, i) => item(x, `${path}[${i}]`));
  };
}

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// An object whose every value has the given shape (a map from names to values).
function mapOf(value) {
  return (v, path) => {
    if (!isObject(v)) fail(path, 'an object');
    for (const [k, x] of Object.entries(v)) value(x, `${path}.${k}`);
  };
}

// An object with the described keys; `required` names those that must be present and not
// null.
function object(fields, { required = [] } = {}) {
  return (v, path) => {
    if (!isObject(v)) fail(path, 'an object');
    for (const key of required) {
      if (v[key] === undefined || v[key] === null) throw new ShapeError(`${path}.${key}`, 'is required');
    }
    for (const [key, shape] of Object.entries(fields)) {
      if (v[key] !== undefined && v[key] !== null) shape(v[key], `${path}.${key}`);
    }
  };
}

// The first shape that fits. When none does, a complaint about a part of the value (the
// value had the right kind, a part of it did not fit) is the useful one; otherwise all the
// alternatives are named.
function either(...shapes) {
  return (v, path) => {
    const errors = [];
    for (const fits of shapes) {
      try {
        fits(v, path);
        return;
      } catch (e) {
        if (!(e instanceof ShapeError)) throw e;
        errors.push(e);
      }
    }
    const inner = errors.find((e) => e.path !== path);
    if (inner) throw inner;
    throw new ShapeError(path, `must be ${errors.map((e) => e.complaint.replace(/^must be /, '')).join(', or ')}`);
  };
}

module.exports = {
  ShapeError,
  any,
  string,
  boolean,
  integer,
  number,
  oneOf,
  line,
  time,
  duration,
  list,
  mapOf,
  object,
  either,
  isObject,
};
