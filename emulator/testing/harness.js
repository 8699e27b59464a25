'use strict';
// Starts an emulator inside the test process on a free loopback port and offers small
// clients for its three faces: GraphQL, plain HTTP (OAuth, releases) and the control API.

const http = require('node:http');
const { before, after, beforeEach } = require('node:test');
const https = require('node:https');
const http2 = require('node:http2');
const { createServer } = require('../src/server');
const { readSeedFile, BUILTIN_SEED } = require('../src/seed');

const DEMO_KEY = 'orx_test_demo_4f8a2c1e9b7d3a60';
const ALICE_KEY = 'orx_test_alice_9c3e5b7a1d2f4e68';
const BOB_KEY = 'orx_test_bob_2b6d8f0a4c1e3a57';

// One HTTP(S) request; resolves to { status, headers, text, json }.
function request(base, method, path, { body, headers = {}, ca, agent } = {}) {
  const url = new URL(path, base);
  const mod = url.protocol === 'https:' ? https : http;
  const payload = body === undefined ? undefined : typeof body === 'string' ? body : JSON.stringify(body);
  return new Promise((resolve, reject) => {
    const req = mod.request(
      url,
      {
        method,
        headers: {
          ...(payload !== undefined && typeof body !== 'string' ? { 'content-type': 'application/json' } : {}),
          ...(payload !== undefined ? { 'content-length': Buffer.byteLength(payload) } : {}),
          ...headers,
        },
        ca,
        agent,
      },
      (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => resolve(answer(res.statusCode, res.headers, chunks)));
        res.on('error', reject);
      },
    );
    req.on('error', reject);
    if (payload !== undefined) req.write(payload);
    req.end();
  });
}

// An answer as the helpers resolve it: status, headers, text, and the text as JSON when it is.
function answer(status, headers, chunks) {
  const text = Buffer.concat(chunks).toString('utf8');
  let json;
  try {
    json = JSON.parse(text);
  } catch {
    json = undefined;
  }
  return { status, headers, text, json };
}

// One HTTP/2 connection to an HTTPS emulator; each request is a stream on it and resolves
// like request() does (a reset stream rejects).
function connectHTTP2(base, ca) {
  const session = http2.connect(base, { ca });
  session.on('error', () => {}); // failures show in the requests
  return {
    session,
    request(method, path, { body, headers = {} } = {}) {
      const payload = body === undefined ? undefined : typeof body === 'string' ? body : JSON.stringify(body);
      return new Promise((resolve, reject) => {
        const stream = session.request({
          ':method': method,
          ':path': path,
          ...(payload !== undefined && typeof body !== 'string' ? { 'content-type': 'application/json' } : {}),
          ...headers,
        });
        const chunks = [];
        let head;
        stream.on('response', (h) => {
          head = h;
        });
        stream.on('data', (c) => chunks.push(c));
        stream.on('end', () => resolve(answer(head[':status'], head, chunks)));
        stream.on('error', reject);
        stream.end(payload);
      });
    },
    close: () => new Promise((resolve) => session.close(resolve)),
  };
}

async function startEmulator({ seed, tls } = {}) {
  const { server, emulator } = createServer({ seed: seed || readSeedFile(BUILTIN_SEED), tls });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `${tls ? 'https' : 'http'}://127.0.0.1:${server.address().port}`;
  const ca = tls ? tls.ca : undefined;
  const api = {
    base,
    emulator,
    request: (method, path, opts = {}) => request(base, method, path, { ca, ...opts }),
    // Sends a GraphQL request the way the client does and returns the HTTP answer.
    async gql(query, variables, { key = DEMO_KEY, operationName } = {}) {
      const name = operationName || (/^\s*(?:query|mutation)\s+(\w+)/.exec(query) || [])[1];
      const body = { query };
      if (variables !== undefined) body.variables = variables;
      body.operationName = name;
      return request(base, 'POST', '/graphql', {
        body,
        ca,
        headers: { authorization: `Bearer ${key}`, 'x-orvex-client': 'orvex-cli' },
      });
    },
    // Like gql, but expects success and returns "data".
    async data(query, variables, opts) {
      const res = await api.gql(query, variables, opts);
      if (res.status !== 200 || res.json.errors) {
        throw new Error(`request failed: ${res.status} ${res.text}`);
      }
      return res.json.data;
    },
    async control(method, path, body) {
      const headers = { 'content-type': 'application/json' };
      const res = await request(base, method, `/_emulator/${path}`, { body, ca, headers });
      if (res.status >= 300) throw new Error(`control ${method} ${path}: ${res.status} ${res.text}`);
      return res.json;
    },
    close() {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
  return api;
}

// One emulator for the enclosing suite (or file): started before its first test, reset to
// the seed before every test and closed after the last. The returned object is filled in
// once the emulator runs, so use it inside tests and hooks only.
function useEmulator(options) {
  const emu = {};
  before(async () => Object.assign(emu, await startEmulator(options)));
  after(() => emu.close());
  beforeEach(() => emu.control('POST', 'reset'));
  return emu;
}

module.exports = { startEmulator, useEmulator, request, connectHTTP2, DEMO_KEY, ALICE_KEY, BOB_KEY };
