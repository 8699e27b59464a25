'use strict';
// The emulator's request pipeline: it records every platform request, counts requests and
// connections, applies the faults a test injected, and routes to the GraphQL endpoint, the
// OAuth server, the release endpoint or the control API.

const http2 = require('node:http2');
const { Clock } = require('./util');
const { loadSeed, primaryKey } = require('./seed');
const { handleGraphQL, operationNameOf, json, requestError } = require('./graphql');
const { handleOAuth } = require('./oauth');
const { handleRelease } = require('./releases');
const { handleControl } = require('./control');

const MAX_BODY = 1 << 20;
// The recorded-request log keeps the newest MAX_RECORDS requests, and of each body its first
// MAX_RECORDED_BODY characters (a longer one is marked and not kept parsed), so neither the
// log nor its JSON listing grows without bound.
const MAX_RECORDS = 1000;
const MAX_RECORDED_BODY = 64 * 1024;
const LOOPBACK = new Set(['127.0.0.1', '::1', '::ffff:127.0.0.1']);
const LOOPBACK_NAMES = ['127.0.0.1', 'localhost', '[::1]'];

// Whether the request names this server by a loopback name and its port. A web page can
// point a name it controls at 127.0.0.1 (DNS rebinding) and then reach the control API from
// the user's browser, but the browser still sends that name as the Host.
function loopbackHost(req) {
  const host = String(req.headers.host ?? req.headers[':authority'] ?? '').toLowerCase();
  const port = req.socket.localPort;
  return LOOPBACK_NAMES.some((name) => host === `${name}:${port}`);
}

function freshCounters() {
  return {
    requests: 0,
    graphql: 0,
    operations: {},
    protocols: { 'http/1.1': 0, h2: 0 }, // requests by protocol, named as in ALPN
    connections: 0,
    tlsHandshakes: 0,
    tlsFailures: 0,
  };
}

const isHTTP2 = (req) => req.httpVersionMajor === 2;

function protocolOf(req) {
  return isHTTP2(req) ? 'h2' : `http/${req.httpVersion}`;
}

// The headers as the program sent them. HTTP/2 carries the host as ":authority" and the
// request line as other pseudo-headers; recording the host under its HTTP/1.1 name keeps
// recorded requests alike on both protocols ("protocol" tells them apart).
function headersOf(req) {
  const headers = {};
  for (const [name, value] of Object.entries(req.headers)) {
    if (name === ':authority') headers.host ??= value;
    else if (!name.startsWith(':')) headers[name] = value;
  }
  return headers;
}

class BodyTooLarge extends Error {}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_BODY) {
        reject(new BodyTooLarge());
        req.pause();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

function parseJSON(text) {
  if (text === '') return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Whether JSON values are equal (object keys in any order).
function sameJSON(a, b) {
  if (a === b) return true;
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((k) => Object.prototype.hasOwnProperty.call(b, k) && sameJSON(a[k], b[k]));
}

// Whether the request's variables carry every variable the fault names, with an equal value.
function variablesMatch(wanted, variables) {
  if (variables === null || typeof variables !== 'object' || Array.isArray(variables)) return false;
  return Object.entries(wanted).every(([k, v]) => Object.prototype.hasOwnProperty.call(variables, k) && sameJSON(v, variables[k]));
}

class Emulator {
  constructor({ seed, log = () => {} }) {
    this.initialSeed = seed;
    this.log = log;
    this.epoch = 0;
    this.reset(seed);
  }

  // Replaces the whole state with a fresh one built from the seed, and forgets faults,
  // recorded requests and counters. A seed that fails to load throws and leaves everything
  // as it was: it loads into a new clock and state, which replace the current ones only
  // once it has loaded.
  reset(seed = this.initialSeed) {
    const clock = new Clock();
    this.state = loadSeed(seed, clock);
    this.clock = clock;
    this.faults = [];
    this.faultSeq = 0;
    this.requests = [];
    this.requestSeq = 0;
    this.resetCounters();
  }

  // Zeroes the counters; connections already open count again at their next request.
  resetCounters() {
    this.counters = freshCounters();
    this.epoch += 1;
  }

  apiKey() {
    return primaryKey(this.state);
  }

  // ---------------------------------------------------------------- faults

  addFault(spec) {
    const fault = { ...spec, id: `fault_${++this.faultSeq}`, skip: spec.skip || 0, times: spec.times ?? 0, hits: 0 };
    this.faults.push(fault);
    return fault;
  }

  // The first injected fault that applies to this request, counted as used.
  takeFault(method, pathname, operationName, variables) {
    for (const f of this.faults) {
      if (f.operation && f.operation !== '*' && f.operation !== operationName) continue;
      if (f.variables && !variablesMatch(f.variables, variables)) continue;
      if (f.path && f.path !== pathname) continue;
      if (f.method && f.method.toUpperCase() !== method) continue;
      if (f.skip > 0) {
        f.skip -= 1;
        continue;
      }
      f.hits += 1;
      if (f.times > 0) {
        f.times -= 1;
        if (f.times === 0) this.faults = this.faults.filter((x) => x !== f);
      }
      return f;
    }
    return null;
  }

  faultResponse(fault) {
    if (fault.status) {
      const body = fault.body === undefined ? '' : typeof fault.body === 'string' ? fault.body : JSON.stringify(fault.body);
      const type = fault.contentType || (typeof fault.body === 'string' ? 'text/plain; charset=utf-8' : 'application/json');
      return { status: fault.status, headers: { 'content-type': type, ...(fault.headers || {}) }, body };
    }
    if (fault.errors) {
      return json(200, { data: fault.data === undefined ? null : fault.data, errors: fault.errors });
    }
    return null;
  }

  // ---------------------------------------------------------------- requests

  // The TCP connection a request came on. Under HTTP/2, req.socket stands for the one TLS
  // socket of the session, whatever the stream: marks set on it are shared by every
  // request of that connection, so it counts once.
  countConnection(socket) {
    if (socket.orvexEpoch === this.epoch) return;
    socket.orvexEpoch = this.epoch;
    this.counters.connections += 1;
    if (socket.encrypted) this.counters.tlsHandshakes += 1;
  }

  record(entry) {
    this.requests.push(entry);
    if (this.requests.length > MAX_RECORDS) this.requests.shift();
  }

  async handle(req, res) {
    const url = new URL(req.url, 'http://emulator.invalid');
    const method = req.method;
    let raw;
    try {
      raw = await readBody(req);
    } catch (e) {
      if (!(e instanceof BodyTooLarge)) {
        this.abort(req);
        return;
      }
      // Answer, then close the connection rather than read the rest of the body (HTTP/2
      // ends just that stream, and has no Connection header).
      const answer = requestError(413, `the request body is larger than ${MAX_BODY} bytes`, 'PAYLOAD_TOO_LARGE');
      this.send(res, method, isHTTP2(req) ? answer : { ...answer, headers: { ...answer.headers, connection: 'close' } });
      return;
    }
    const body = parseJSON(raw);

    if (url.pathname === '/_emulator' || url.pathname.startsWith('/_emulator/')) {
      if (!LOOPBACK.has(req.socket.remoteAddress)) {
        this.send(res, method, json(403, { error: 'the control API answers loopback clients only' }));
        return;
      }
      if (!loopbackHost(req)) {
        const names = LOOPBACK_NAMES.map((name) => `${name}:${req.socket.localPort}`).join(', ');
        this.send(res, method, json(403, { error: `the control API answers requests addressed to ${names} only` }));
        return;
      }
      this.send(res, method, handleControl(this, { method, pathname: url.pathname, searchParams: url.searchParams, headers: req.headers, raw, body }));
      return;
    }

    this.countConnection(req.socket);
    this.counters.requests += 1;
    const protocol = protocolOf(req);
    this.counters.protocols[protocol] = (this.counters.protocols[protocol] || 0) + 1;
    const operationName = url.pathname === '/graphql' ? operationNameOf(body) : null;
    if (url.pathname === '/graphql') {
      this.counters.graphql += 1;
      if (operationName) this.counters.operations[operationName] = (this.counters.operations[operationName] || 0) + 1;
    }
    const truncated = raw.length > MAX_RECORDED_BODY;
    const kept = truncated ? undefined : body;
    const entry = {
      seq: ++this.requestSeq,
      time: new Date().toISOString(),
      method,
      path: url.pathname,
      query: Object.fromEntries(url.searchParams),
      headers: headersOf(req),
      body: truncated ? raw.slice(0, MAX_RECORDED_BODY) : raw,
      bodyBytes: Buffer.byteLength(raw),
      bodyTruncated: truncated,
      json: kept === undefined ? null : kept,
      operationName,
      variables: kept && typeof kept === 'object' && kept.variables !== undefined ? kept.variables : null,
      connection: req.socket.orvexId || 0,
      tls: Boolean(req.socket.encrypted),
      protocol,
      fault: null,
      status: 0,
    };
    this.record(entry);
    this.log(`${method} ${url.pathname}${operationName ? ` ${operationName}` : ''}`);

    const fault = this.takeFault(method, url.pathname, operationName, body && typeof body === 'object' ? body.variables : undefined);
    if (fault) {
      entry.fault = fault.id;
      if (fault.latencyMs) await sleep(fault.latencyMs);
      if (fault.drop) {
        this.abort(req);
        return;
      }
      if (fault.refuse) {
        this.refuse(req, fault.refuse);
        return;
      }
    }
    let response = fault ? this.faultResponse(fault) : null;
    if (!response) response = await this.route(req, url, method, raw, body);
    if (fault && fault.malformed) {
      response = { ...response, body: '{"data": {"unterminated": [1, 2,, }' };
    }
    if (fault && fault.truncate) {
      response = { ...response, body: response.body.slice(0, Math.floor(response.body.length / 2)) };
    }
    entry.status = response.status;
    if (fault && fault.cut) {
      // Promise the whole body, send half of it, and close the connection.
      const bytes = Buffer.from(response.body);
      res.writeHead(response.status, { ...response.headers, 'content-length': bytes.length });
      res.write(bytes.subarray(0, Math.floor(bytes.length / 2)), () => this.abort(req));
      return;
    }
    this.send(res, method, response);
  }

  async route(req, url, method, raw, body) {
    const state = this.state;
    if (url.pathname === '/graphql') {
      if (method !== 'POST') {
        return { ...requestError(405, 'use POST for GraphQL requests', 'METHOD_NOT_ALLOWED'), headers: { 'content-type': 'application/json', allow: 'POST' } };
      }
      const auth = /^Bearer\s+(\S+)\s*$/i.exec(req.headers.authorization || '');
      if (!auth) {
        return { ...requestError(401, 'missing API key: send the header "Authorization: Bearer <key>"', 'UNAUTHENTICATED'), headers: { 'content-type': 'application/json', 'www-authenticate': 'Bearer' } };
      }
      const user = state.userByKey(auth[1]);
      if (!user) {
        return { ...requestError(401, 'invalid API key', 'UNAUTHENTICATED'), headers: { 'content-type': 'application/json', 'www-authenticate': 'Bearer error="invalid_token"' } };
      }
      return handleGraphQL({ state, user, request: req, body, log: this.log });
    }
    const context = {
      method,
      pathname: url.pathname,
      searchParams: url.searchParams,
      raw,
      json: body,
      headers: req.headers,
    };
    const answer = handleOAuth(state, context) || handleRelease(state, context);
    if (answer) return answer;
    if (url.pathname === '/' && method === 'GET') {
      return json(200, {
        name: 'Orvex platform emulator',
        graphql: '/graphql',
        oauth: ['/oauth/register', '/oauth/authorize', '/oauth/token'],
        release: '/repos/brimlab/cli/releases/latest',
        control: '/_emulator/',
      });
    }
    return json(404, { error: `no route for ${method} ${url.pathname}` });
  }

  // Ends a request without a (complete) answer: HTTP/1.1 closes the connection; HTTP/2
  // resets just this stream, as a server does there, leaving the connection's other
  // requests alone.
  abort(req) {
    if (isHTTP2(req)) req.stream.close(http2.constants.NGHTTP2_INTERNAL_ERROR);
    else req.socket.destroy();
  }

  // Turns the request away unprocessed, as HTTP/2 lets a server say: its stream reset with
  // REFUSED_STREAM, or a GOAWAY whose last stream is the one before it (the connection's
  // earlier streams go on; no new one is taken). Node cannot send a GOAWAY naming no stream
  // (it takes 0 as "the last one processed"), so on a connection's first stream a GOAWAY
  // refusal resets it with REFUSED_STREAM instead. HTTP/1.1 has no such word: the connection
  // closes, as with drop.
  refuse(req, how) {
    if (!isHTTP2(req)) {
      req.socket.destroy();
    } else if (how === 'goaway' && req.stream.id > 1) {
      req.stream.session.goaway(http2.constants.NGHTTP2_NO_ERROR, req.stream.id - 2);
    } else {
      req.stream.close(http2.constants.NGHTTP2_REFUSED_STREAM);
    }
  }

  send(res, method, response) {
    const bytes = Buffer.isBuffer(response.body) ? response.body : Buffer.from(response.body || '');
    // 204, 205 and 304 answers have no body (HTTP/2 refuses to send one), nor a length.
    if ([204, 205, 304].includes(response.status)) {
      res.writeHead(response.status, response.headers);
      res.end();
      return;
    }
    res.writeHead(response.status, { ...response.headers, 'content-length': bytes.length });
    res.end(method === 'HEAD' ? undefined : bytes);
  }
}

module.exports = { Emulator, MAX_RECORDS, MAX_RECORDED_BODY };
