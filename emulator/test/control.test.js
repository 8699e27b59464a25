'use strict';
// The control API: faults, recorded requests, counters (over HTTP and HTTPS), resets with
// a seed, and the start-up contract of main.js.

const { describe, it, before, after, beforeEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const https = require('node:https');
const net = require('node:net');
const { execFileSync, spawn } = require('node:child_process');
const docs = require('../testing/documents');
const { startEmulator, useEmulator, request, connectHTTP2, DEMO_KEY } = require('../testing/harness');

describe('faults', () => {
  const emu = useEmulator();

  const listWs = () => emu.gql(docs.listWorkspaces);

  it('answers with an injected status and body, only for the named operation', async () => {
    await emu.control('POST', 'faults', { operation: 'listWorkspaces', status: 502, body: '<html>Bad Gateway</html>', contentType: 'text/html' });
    const res = await listWs();
    assert.deepEqual([res.status, res.text, res.headers['content-type']], [502, '<html>Bad Gateway</html>', 'text/html']);
    assert.equal((await emu.gql(docs.getAccountStatus)).status, 200);
    await emu.control('DELETE', 'faults');
    assert.equal((await listWs()).status, 200);
  });

  it('answers with injected GraphQL errors', async () => {
    const errors = [{ message: 'boom', path: ['workspaceList'] }, { message: 'second', extensions: { file: 'x.go' } }];
    await emu.control('POST', 'faults', { operation: 'listWorkspaces', errors });
    const res = await listWs();
    assert.equal(res.status, 200);
    assert.deepEqual(res.json, { data: null, errors });
  });

  it('delays, drops, truncates, cuts and garbles answers', async () => {
    await emu.control('POST', 'faults', { operation: 'listWorkspaces', latencyMs: 150, times: 1 });
    const start = Date.now();
    assert.equal((await listWs()).status, 200);
    assert.ok(Date.now() - start >= 140);

    await emu.control('POST', 'faults', { operation: 'listWorkspaces', drop: true, times: 1 });
    await assert.rejects(listWs(), /socket hang up|ECONNRESET/);

    const whole = (await listWs()).text;
    await emu.control('POST', 'faults', { operation: 'listWorkspaces', truncate: true, times: 1 });
    const truncated = await listWs();
    assert.equal(truncated.status, 200);
    assert.equal(truncated.text, whole.slice(0, Math.floor(whole.length / 2)));
    assert.equal(truncated.json, undefined);

    await emu.control('POST', 'faults', { operation: 'listWorkspaces', malformed: true, times: 1 });
    const garbled = await listWs();
    assert.equal(garbled.status, 200);
    assert.equal(garbled.json, undefined);

    await emu.control('POST', 'faults', { operation: 'listWorkspaces', cut: true, times: 1 });
    await assert.rejects(listWs(), /aborted|ECONNRESET|socket hang up/);
    assert.equal((await listWs()).status, 200);
  });

  it('skips and counts: only the second and third matching requests fail', async () => {
    await emu.control('POST', 'faults', { operation: 'listWorkspaces', status: 500, body: { errors: [{ message: 'x' }] }, skip: 1, times: 2 });
    const statuses = [];
    for (let i = 0; i < 4; i++) statuses.push((await listWs()).status);
    assert.deepEqual(statuses, [200, 500, 500, 200]);
    assert.deepEqual(await emu.control('GET', 'faults'), []);
  });

  it('matches by variables: one workspace among requests of one operation', async () => {
    await emu.control('POST', 'faults', { operation: 'getUsageBillBreakdown', variables: { ws: 'acme' }, status: 503 });
    const bill = (ws) => emu.gql(docs.getUsageBillBreakdown, { ws });
    assert.deepEqual([(await bill('demo')).status, (await bill('acme')).status, (await bill('acme')).status], [200, 503, 503]);
    assert.equal((await emu.gql(docs.listWorkspaces)).status, 200);
    const bad = await emu.request('POST', '/_emulator/faults', { body: { status: 500, variables: ['ws'] } });
    assert.deepEqual([bad.status, bad.json.error], [400, 'fault.variables must be an object']);
  });

  it('matches by path for the OAuth and release endpoints', async () => {
    await emu.control('POST', 'faults', { path: '/repos/brimlab/cli/releases/latest', status: 403, body: { message: 'rate limited' } });
    const res = await emu.request('GET', '/repos/brimlab/cli/releases/latest');
    assert.deepEqual([res.status, res.json.message], [403, 'rate limited']);
  });

  it('rejects fault specifications it does not understand', async () => {
    const res = await emu.request('POST', '/_emulator/faults', { body: { operation: 'x', statuss: 500 } });
    assert.deepEqual([res.status, res.json.error], [400, 'unknown fault setting "statuss"']);
    const none = await emu.request('POST', '/_emulator/faults', { body: { operation: 'x' } });
    assert.equal(none.status, 400);
  });
});

describe('control API input', () => {
  const emu = useEmulator();

  it('answers only requests addressed to a loopback name and its own port (no DNS rebinding)', async () => {
    const port = new URL(emu.base).port;
    const state = (host) => request(emu.base, 'GET', '/_emulator/state', { headers: { host } });
    for (const host of [`127.0.0.1:${port}`, `localhost:${port}`, `LocalHost:${port}`, `[::1]:${port}`]) {
      assert.equal((await state(host)).status, 200, host);
    }
    for (const host of [`rebind.example:${port}`, `localhost.example:${port}`, '127.0.0.1', `127.0.0.1:${Number(port) + 1}`]) {
      const res = await state(host);
      assert.equal(res.status, 403, host);
      assert.equal(res.json.error, `the control API answers requests addressed to 127.0.0.1:${port}, localhost:${port}, [::1]:${port} only`);
    }
    // The platform's own routes do not care which name was used.
    assert.equal((await request(emu.base, 'GET', '/repos/brimlab/cli/releases/latest', { headers: { host: 'api.example' } })).status, 200);
  });

  it('refuses bad input with 400 and a JSON error, changing nothing', async () => {
    const fault = (extra) => ({ operation: 'listWorkspaces', ...extra });
    const cases = [
      ['faults', fault({ status: 'abc' }), /fault.status must be an integer from 200 to 599/],
      ['faults', fault({ status: 1000 }), /fault.status must be an integer/],
      ['faults', fault({ status: 100 }), /fault.status must be an integer from 200/],
      ['faults', fault({ status: 502.5 }), /fault.status/],
      ['faults', fault({ status: 500, headers: { 'x-a': 'a\r\nx-injected: 1' } }), /fault.headers.x-a must be a header value without control characters/],
      ['faults', fault({ status: 500, headers: { 'x-a\r\nx-b': 'v' } }), /is not a valid header name/],
      ['faults', fault({ status: 500, headers: { 'x-a': 'tab\there' } }), /control characters/],
      ['faults', fault({ status: 500, headers: { 'x-a': 5 } }), /fault.headers.x-a must be a header value/],
      ['faults', fault({ status: 500, headers: { 'Content-Length': '3' } }), /"Content-Length", which the emulator sets itself/],
      ['faults', fault({ status: 500, contentType: 'text/html\nx: y' }), /fault.contentType/],
      ['faults', fault({ body: 'x' }), /fault.body goes with a "status"/],
      ['faults', fault({ latencyMs: -1 }), /fault.latencyMs must be a number from 0 to 2147483647/],
      ['faults', fault({ latencyMs: 2 ** 31 }), /fault.latencyMs/],
      ['faults', fault({ latencyMs: '100' }), /fault.latencyMs/],
      ['faults', fault({ drop: 'yes' }), /fault.drop must be true or false/],
      ['faults', fault({ refuse: 'later' }), /fault.refuse must be one of/],
      ['faults', fault({ drop: true, times: -1 }), /fault.times must be an integer/],
      ['faults', fault({ drop: true, skip: 1.5 }), /fault.skip/],
      ['faults', fault({ errors: [{ text: 'boom' }] }), /fault.errors\[0\].message is required/],
      ['clock', { advanceSeconds: 1e300 }, /leaves the years 0000 to 9999/],
      ['clock', { advanceSeconds: -1e14 }, /leaves the years/],
      ['clock', { advanceSeconds: '60' }, /give a finite number/],
      ['clock', { now: '2025-03-11T12:00:00Z', advanceSeconds: 1e300 }, /leaves the years/],
      ['clock', { now: '+100000-01-01T00:00:00Z' }, /leaves the years/],
      ['clock', { now: 1741694400 }, /invalid time/],
      ['deployments', { steps: [{ status: 7 }] }, /every deployment step needs a status/],
      ['deployments', { steps: [{ status: 'active', reads: -1 }] }, /"reads"/],
      ['deployments', { steps: ['active'], times: 'always' }, /times must be an integer/],
      ['services/metrics', { service: 'api', points: -1 }, /points must be an integer from 0 to 100000/],
      ['services/metrics', { service: 'api', points: { cpuUsage: 1e9 } }, /points.cpuUsage/],
      ['services/logs', { service: 'api', entries: [{ timestamp: 'yesterday', message: 'x' }] }, /entries\[0\].timestamp must be an RFC 3339 time/],
      ['services/status', { service: 'api', status: 'crashed', errorMessage: 42 }, /"errorMessage" must be a string/],
      ['users', { user: 'demo', set: { hasGitHubApp: 'yes' } }, /set.hasGitHubApp must be true or false/],
      ['users', { user: 'demo', set: { email: null } }, /set.email must not be null/],
      ['users', { user: 'demo', set: { displayName: 'X' }, addApiKeys: 'orx_k' }, /addApiKeys must be a list/],
      ['oauth', { mode: 'page', user: 5 }, /"user" must be a string/],
      ['reset', [], /must be a JSON object/],
    ];
    const before = await emu.control('GET', 'state');
    for (const [route, body, message] of cases) {
      const res = await emu.request('POST', `/_emulator/${route}`, { body });
      assert.equal(res.status, 400, `${route} ${JSON.stringify(body)}: ${res.text}`);
      assert.match(res.json.error, message, `${route} ${JSON.stringify(body)}`);
    }
    assert.deepEqual(await emu.control('GET', 'faults'), []);
    const after = await emu.control('GET', 'state');
    assert.deepEqual(after.users, before.users);
    assert.deepEqual(after.services, before.services);
    const bad = await emu.request('GET', '/_emulator/requests?after=abc');
    assert.equal(bad.status, 400);
  });

  it('keeps the clock usable: a refused advance leaves it where it was', async () => {
    await emu.control('POST', 'clock', { now: '2025-03-11T12:00:00Z' });
    assert.equal((await emu.request('POST', '/_emulator/clock', { body: { advanceSeconds: 1e300 } })).status, 400);
    assert.equal((await emu.control('GET', 'state')).now, '2025-03-11T12:00:00Z');
    assert.deepEqual(await emu.control('POST', 'clock', { advanceSeconds: -3600 }), { now: '2025-03-11T11:00:00Z' });
    assert.deepEqual(await emu.control('POST', 'clock', { now: '9999-12-31T23:59:59Z' }), { now: '9999-12-31T23:59:59Z' });
  });

  it('accepts the edges of each range, and header names in any case replace its own', async () => {
    await emu.control('POST', 'faults', { operation: 'listWorkspaces', status: 599, latencyMs: 0, body: 'x', headers: { 'Content-Type': 'text/x-test', 'X-Trace': 'a b' }, times: 1 });
    const res = await emu.gql(docs.listWorkspaces);
    assert.deepEqual([res.status, res.headers['content-type'], res.headers['x-trace'], res.text], [599, 'text/x-test', 'a b', 'x']);
  });

  it('wants Content-Type: application/json on every request with a body, and on every POST', async () => {
    await emu.control('POST', 'release', { tag: 'v9.9.9' });
    const cases = [
      ['POST', 'reset', '{}', { 'content-type': 'text/plain' }],
      ['POST', 'reset', '', {}],
      ['POST', 'faults', '{"drop": true}', { 'content-type': 'application/x-www-form-urlencoded' }],
      ['DELETE', 'faults', '{}', { 'content-type': 'text/plain' }],
    ];
    for (const [method, route, body, headers] of cases) {
      const res = await emu.request(method, `/_emulator/${route}`, { body, headers });
      assert.equal(res.status, 415, `${method} ${route} ${JSON.stringify(headers)}`);
      assert.match(res.json.error, /Content-Type: application\/json/);
    }
    assert.equal((await emu.control('GET', 'state')).release.tag, 'v9.9.9');
    assert.deepEqual(await emu.control('GET', 'faults'), []);
    const withCharset = await emu.request('POST', '/_emulator/release', { body: '{"tag": "v1.0.0"}', headers: { 'content-type': 'Application/JSON; charset=utf-8' } });
    assert.equal(withCharset.status, 200);
    assert.equal((await emu.request('DELETE', '/_emulator/faults')).status, 200);
  });

  it('refuses a seed of the wrong shape as a whole: no state, clock or key changes', async () => {
    await emu.control('POST', 'clock', { now: '2025-03-11T12:00:00Z' });
    const user = { id: 'u1', username: 'solo', apiKeys: ['orx_test_solo'] };
    const ws = (extra) => ({ slug: 'one', members: [{ user: 'solo', role: 'owner' }], ...extra });
    const svc = (extra) => ({ projects: [{ slug: 'p', services: [{ name: 'web', image: 'nginx', ...extra }] }] });
    const cases = [
      [{ users: {} }, /seed.users must be a list/],
      [{ users: [null] }, /seed.users\[0\] must be an object/],
      [{ users: [{ ...user, username: 5 }] }, /seed.users\[0\].username must be a string/],
      [{ users: [{ ...user, apiKeys: 'orx_test_solo' }] }, /seed.users\[0\].apiKeys must be a list/],
      [{ now: '2025-03-12T00:00:00Z', users: [user], workspaces: [ws({ members: [{ user: 'solo', role: 'boss' }] })] }, /seed.workspaces\[0\].members\[0\].role must be one of/],
      [{ users: [user], workspaces: [ws(svc({ ports: [{ name: 'http', port: '80' }] }))] }, /services\[0\].ports\[0\].port must be an integer from 1 to 65535/],
      [{ users: [user], workspaces: [ws(svc({ logs: { runtime: [{ timestamp: 'yesterday' }] } }))] }, /logs.runtime\[0\].timestamp/],
      [{ users: [user], workspaces: [ws(svc({ logs: { generateRuntime: { count: 1e9 } } }))] }, /generateRuntime.count must be an integer from 0 to 100000/],
      [{ users: [user], workspaces: [ws(svc({ deployment: { steps: [{ status: 7 }] } }))] }, /every deployment step needs a status/],
      [{ users: [user], workspaces: [ws({ chat: [{ sender: 'solo', content: 'hi', ago: 1e300 }] })] }, /chat\[0\].ago/],
      [{ users: [user], workspaces: [ws({ repos: [{ host: 'orvex' }] })] }, /seed.workspaces\[0\].repos\[0\].name is required/],
      [{ now: '+100000-01-01T00:00:00Z' }, /seed.now must be an RFC 3339 time/],
    ];
    for (const [seed, message] of cases) {
      const res = await emu.request('POST', '/_emulator/reset', { body: { seed } });
      assert.equal(res.status, 400, JSON.stringify(seed));
      assert.match(res.json.error, message, JSON.stringify(seed));
    }
    const state = await emu.control('GET', 'state');
    assert.equal(state.now, '2025-03-11T12:00:00Z');
    assert.equal((await emu.gql(docs.listWorkspaces)).status, 200);
  });
});

describe('recorded requests and counters', () => {
  const emu = useEmulator();

  it('records method, path, headers and the parsed body of platform requests only', async () => {
    await emu.gql(docs.listServices, { ws: null, proj: null });
    await emu.gql(docs.getAccountStatus);
    const all = await emu.control('GET', 'requests');
    assert.deepEqual(all.map((r) => r.operationName), ['listServices', 'getAccountStatus']);
    const [r] = await emu.control('GET', 'requests?operation=listServices');
    assert.equal(r.method, 'POST');
    assert.equal(r.path, '/graphql');
    assert.equal(r.headers.authorization, `Bearer ${DEMO_KEY}`);
    assert.equal(r.headers['x-orvex-client'], 'orvex-cli');
    assert.deepEqual(r.json.variables, { ws: null, proj: null });
    assert.deepEqual(r.variables, { ws: null, proj: null });
    assert.equal(r.json.query, docs.listServices);
    assert.equal(r.status, 200);
    const later = await emu.control('GET', `requests?after=${r.seq}`);
    assert.deepEqual(later.map((x) => x.operationName), ['getAccountStatus']);
    await emu.control('DELETE', 'requests');
    assert.deepEqual(await emu.control('GET', 'requests'), []);
  });

  it('keeps the newest 1000 requests, and marks bodies cut to their first 64 KiB', async () => {
    const agent = new http.Agent({ keepAlive: true, maxSockets: 8 });
    const release = () => request(emu.base, 'GET', '/repos/brimlab/cli/releases/latest', { agent });
    for (let sent = 0; sent < 1005; sent += 67) await Promise.all(Array.from({ length: 67 }, release));
    let log = await emu.control('GET', 'requests');
    assert.equal(log.length, 1000);
    assert.deepEqual([log[0].seq, log[999].seq], [6, 1005]);

    const padding = `# ${'é'.repeat(500 * 1024)}`; // just under the 1 MiB body cap
    const big = { query: `query listWorkspaces { workspaceList { id } } ${padding}`, operationName: 'listWorkspaces' };
    for (let i = 0; i < 3; i++) {
      const res = await request(emu.base, 'POST', '/graphql', { body: big, agent, headers: { authorization: `Bearer ${DEMO_KEY}` } });
      assert.equal(res.status, 200);
    }
    await emu.gql(docs.getAccountStatus);
    agent.destroy();
    log = await emu.control('GET', 'requests?path=/graphql');
    const [cut, , , whole] = log;
    assert.equal(cut.body, JSON.stringify(big).slice(0, 64 * 1024));
    assert.deepEqual([cut.bodyTruncated, cut.bodyBytes, cut.json, cut.variables, cut.operationName], [true, Buffer.byteLength(JSON.stringify(big)), null, null, 'listWorkspaces']);
    assert.deepEqual([whole.bodyTruncated, whole.bodyBytes, whole.json.operationName], [false, Buffer.byteLength(whole.body), 'getAccountStatus']);
  });

  it('counts requests, operations and connections; a keep-alive client uses one connection', async () => {
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    const body = { query: docs.listWorkspaces, operationName: 'listWorkspaces' };
    for (let i = 0; i < 3; i++) {
      await request(emu.base, 'POST', '/graphql', { body, agent, headers: { authorization: `Bearer ${DEMO_KEY}` } });
    }
    agent.destroy();
    await request(emu.base, 'POST', '/graphql', { body, agent: false, headers: { authorization: `Bearer ${DEMO_KEY}`, connection: 'close' } });
    const c = await emu.control('GET', 'counters');
    assert.deepEqual(c, { requests: 4, graphql: 4, operations: { listWorkspaces: 4 }, protocols: { 'http/1.1': 4, h2: 0 }, connections: 2, tlsHandshakes: 0, tlsFailures: 0 });
    await emu.control('DELETE', 'counters');
    assert.equal((await emu.control('GET', 'counters')).requests, 0);
  });

  it('resets to a given seed, and refuses a broken one', async () => {
    const seed = { users: [{ id: 'u1', username: 'solo', apiKeys: ['orx_test_solo'], defaultWorkspace: 'one' }], workspaces: [{ slug: 'one', members: [{ user: 'solo', role: 'owner' }], projects: [{ slug: 'p' }] }] };
    const res = await emu.control('POST', 'reset', { seed });
    assert.equal(res.apiKey, 'orx_test_solo');
    const ws = await emu.data(docs.listWorkspaces, undefined, { key: 'orx_test_solo' });
    assert.deepEqual(ws.workspaceList.map((w) => w.slug), ['one']);
    assert.equal((await emu.gql(docs.listWorkspaces)).status, 401);
    const bad = await emu.request('POST', '/_emulator/reset', { body: { seed: { users: [], workspaces: [{ slug: 'x', members: [{ user: 'ghost' }] }] } } });
    assert.equal(bad.status, 400);
    assert.match(bad.json.error, /unknown user "ghost"/);
    assert.equal((await emu.gql(docs.listWorkspaces, undefined, { key: 'orx_test_solo' })).status, 200);
  });

  it('builds the same identifiers from the same seed', async () => {
    const create = () => emu.data(docs.createService, { input: { name: 'x', image: 'nginx', workspaceSlug: 'demo', project: 'backend' } });
    const first = (await create()).serviceCreate.serviceId;
    await emu.control('POST', 'reset');
    assert.equal((await create()).serviceCreate.serviceId, first);
  });
});

describe('HTTPS', () => {
  let emu;
  let dir;
  let ca;
  before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvex-emulator-tls-'));
    execFileSync(path.join(__dirname, '..', '..', 'tests', 'support', 'make_test_certs'), [dir]);
    const read = (f) => fs.readFileSync(path.join(dir, f));
    ca = read('ca.pem');
    emu = await startEmulator({ tls: { cert: read('server.pem'), key: read('server.key'), ca } });
  });
  after(async () => {
    await emu.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });
  beforeEach(() => emu.control('POST', 'reset'));

  const auth = { authorization: `Bearer ${DEMO_KEY}` };
  const listWorkspaces = { query: docs.listWorkspaces, operationName: 'listWorkspaces' };

  it('serves HTTP/1.1 over TLS and counts one handshake per connection, and failed handshakes', async () => {
    const agent = new https.Agent({ keepAlive: true, maxSockets: 1, ca });
    for (let i = 0; i < 3; i++) {
      const res = await request(emu.base, 'POST', '/graphql', { body: listWorkspaces, headers: auth, agent });
      assert.equal(res.status, 200);
    }
    agent.destroy();
    const wrongCA = fs.readFileSync(path.join(dir, 'other-ca.pem'));
    await assert.rejects(request(emu.base, 'GET', '/', { ca: wrongCA, agent: false }), /self-signed|unable to verify|certificate/);
    await new Promise((resolve) => setTimeout(resolve, 50));
    const c = await emu.control('GET', 'counters');
    assert.deepEqual([c.requests, c.connections, c.tlsHandshakes, c.tlsFailures, c.protocols], [3, 1, 1, 1, { 'http/1.1': 3, h2: 0 }]);
  });

  it('checks the name an HTTP/2 request is addressed to as well', async () => {
    const h2 = connectHTTP2(emu.base, ca);
    try {
      const port = new URL(emu.base).port;
      assert.equal((await h2.request('GET', '/_emulator/state', { headers: { ':authority': `rebind.example:${port}` } })).status, 403);
      assert.equal((await h2.request('GET', '/_emulator/state')).status, 200);
    } finally {
      await h2.close();
    }
  });

  it('serves every route over HTTP/2 too; one connection carrying many streams counts once', async () => {
    const h2 = connectHTTP2(emu.base, ca);
    try {
      const answers = await Promise.all([
        ...Array.from({ length: 5 }, () => h2.request('POST', '/graphql', { body: listWorkspaces, headers: auth })),
        h2.request('GET', '/'),
        h2.request('GET', '/repos/brimlab/cli/releases/latest'),
        h2.request('POST', '/oauth/register', { body: { client_name: 'x', redirect_uris: ['http://127.0.0.1:9/cb'] } }),
        h2.request('GET', '/oauth/authorize?client_id=nope'),
      ]);
      assert.deepEqual(answers.map((r) => r.status), [200, 200, 200, 200, 200, 200, 200, 201, 400]);
      assert.equal(answers[0].json.data.workspaceList[0].slug, 'demo');
      const control = await h2.request('GET', '/_emulator/counters');
      assert.deepEqual(control.json, {
        requests: 9,
        graphql: 5,
        operations: { listWorkspaces: 5 },
        protocols: { 'http/1.1': 0, h2: 9 },
        connections: 1,
        tlsHandshakes: 1,
        tlsFailures: 0,
      });
      const refused = await h2.request('POST', '/_emulator/reset', { body: '{}', headers: { 'content-type': 'text/plain' } });
      assert.equal(refused.status, 415);
    } finally {
      await h2.close();
    }
    const recorded = await emu.control('GET', 'requests?operation=listWorkspaces');
    assert.deepEqual(new Set(recorded.map((r) => `${r.protocol} ${r.tls} ${r.connection}`)).size, 1);
    assert.equal(recorded[0].protocol, 'h2');
    assert.equal(recorded[0].headers.host, new URL(emu.base).host);
    assert.deepEqual(Object.keys(recorded[0].headers).filter((k) => k.startsWith(':')), []);
    assert.deepEqual(recorded[0].json, listWorkspaces);
  });

  it('applies faults per stream under HTTP/2: a dropped or cut answer resets its stream, not the connection', async () => {
    const h2 = connectHTTP2(emu.base, ca);
    const gql = () => h2.request('POST', '/graphql', { body: listWorkspaces, headers: auth });
    try {
      await emu.control('POST', 'faults', { operation: 'listWorkspaces', drop: true, times: 1 });
      await assert.rejects(gql(), /ERR_HTTP2_STREAM_ERROR|INTERNAL_ERROR/);
      await emu.control('POST', 'faults', { operation: 'listWorkspaces', cut: true, times: 1 });
      await assert.rejects(gql(), /ERR_HTTP2_STREAM_ERROR|INTERNAL_ERROR/);
      await emu.control('POST', 'faults', { operation: 'listWorkspaces', status: 503, body: 'busy', headers: { 'Retry-After': '2' }, times: 1 });
      const busy = await gql();
      assert.deepEqual([busy.status, busy.text, busy.headers['retry-after']], [503, 'busy', '2']);
      await emu.control('POST', 'faults', { operation: 'listWorkspaces', status: 204, body: 'ignored', times: 1 });
      const empty = await gql();
      assert.deepEqual([empty.status, empty.text], [204, '']);
      const big = await h2.request('POST', '/graphql', { body: { query: `# ${'x'.repeat(1 << 20)}` }, headers: auth });
      assert.equal(big.status, 413);
      assert.equal((await gql()).status, 200);
    } finally {
      await h2.close();
    }
    const c = await emu.control('GET', 'counters');
    assert.deepEqual([c.connections, c.tlsHandshakes, c.protocols], [1, 1, { 'http/1.1': 0, h2: 5 }]);
  });

  it('refuses a request unprocessed with REFUSED_STREAM or a GOAWAY below its stream', async () => {
    const create = { query: docs.createProject, variables: { input: { name: 'refused', workspaceSlug: 'demo' } }, operationName: 'createProject' };
    for (const refuse of ['stream', 'goaway']) {
      const h2 = connectHTTP2(emu.base, ca);
      const goaway = new Promise((resolve) => h2.session.on('goaway', (code, lastStreamID) => resolve(lastStreamID)));
      try {
        assert.equal((await h2.request('POST', '/graphql', { body: listWorkspaces, headers: auth })).status, 200);
        await emu.control('POST', 'faults', { operation: 'createProject', refuse, times: 1 });
        await assert.rejects(h2.request('POST', '/graphql', { body: create, headers: auth }), refuse === 'stream' ? /REFUSED_STREAM/ : /./);
        if (refuse === 'goaway') assert.equal(await goaway, 1); // the listing's stream, not the refused one (3)
      } finally {
        h2.session.destroy();
      }
    }
    const recorded = await emu.control('GET', 'requests?operation=createProject');
    assert.deepEqual(recorded.map((r) => r.status), [0, 0]);
    const projects = await emu.gql(docs.listProjects, { ws: 'demo' });
    assert.ok(!projects.json.data.projectList.nodes.some((p) => p.name === 'refused'), 'nothing was created');
  });
});

describe('main.js', () => {
  const main = path.join(__dirname, '..', 'src', 'main.js');

  // Starts main.js, waits for its two lines, and returns them with the child.
  function start(args) {
    const child = spawn(process.execPath, [main, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    return new Promise((resolve, reject) => {
      let out = '';
      let err = '';
      child.stdout.on('data', (d) => {
        out += d;
        const lines = out.split('\n');
        if (lines.length >= 3) resolve({ child, lines: lines.slice(0, 2), err });
      });
      child.stderr.on('data', (d) => {
        err += d;
      });
      child.on('exit', (code) => resolve({ child, code, lines: out.split('\n'), err }));
      child.on('error', reject);
    });
  }

  it('prints the URL and the demo key, and serves on that port', async () => {
    const started = Date.now();
    const { child, lines } = await start(['--port', '0']);
    try {
      assert.ok(Date.now() - started < 1000, 'starts within a second');
      assert.match(lines[0], /^listening http:\/\/127\.0\.0\.1:\d+$/);
      assert.equal(lines[1], `api key: ${DEMO_KEY}`);
      const res = await request(lines[0].slice('listening '.length), 'POST', '/graphql', {
        body: { query: docs.listWorkspaces, operationName: 'listWorkspaces' },
        headers: { authorization: `Bearer ${DEMO_KEY}` },
      });
      assert.equal(res.status, 200);
    } finally {
      child.kill();
    }
  });

  it('loads a seed file and reports its first key', async () => {
    const file = path.join(os.tmpdir(), `orvex-seed-${process.pid}.json`);
    fs.writeFileSync(file, JSON.stringify({ users: [{ username: 'x', apiKeys: ['orx_test_x'] }] }));
    const { child, lines } = await start(['--seed', file]);
    child.kill();
    fs.rmSync(file);
    assert.equal(lines[1], 'api key: orx_test_x');
  });

  it('scripts/emulator suggests the account summary as a first command', async () => {
    const script = path.join(__dirname, '..', '..', 'scripts', 'emulator');
    // Its own process group, so that stopping it also stops the emulator it started.
    const child = spawn('bash', [script, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    let out = '';
    try {
      await new Promise((resolve, reject) => {
        child.stdout.on('data', (d) => {
          out += d;
          if (out.includes('Ctrl-C stops')) resolve();
        });
        child.on('exit', () => reject(new Error(`scripts/emulator ended: ${out}`)));
      });
    } finally {
      process.kill(-child.pid);
    }
    assert.match(out, /^ {2}orvex --api-url http:\/\/127\.0\.0\.1:\d+\/graphql --api-key orx_test_demo_4f8a2c1e9b7d3a60 whoami$/m);
  });

  it('scripts/emulator --help prints its usage and succeeds', () => {
    const script = path.join(__dirname, '..', '..', 'scripts', 'emulator');
    const out = execFileSync('bash', [script, '--help'], { encoding: 'utf8' });
    assert.match(out, /^ {2}scripts\/emulator \[--port N\]/m);
  });

  it('ends with status 2 and a message on bad arguments or a port in use', async () => {
    const bad = await start(['--port', 'x']);
    assert.equal(bad.code, 2);
    assert.match(bad.err, /invalid --port x/);
    const missing = await start(['--seed', '/nonexistent.json']);
    assert.equal(missing.code, 2);
    const blocker = net.createServer().listen(0, '127.0.0.1');
    await new Promise((resolve) => blocker.on('listening', resolve));
    const busy = await start(['--port', String(blocker.address().port)]);
    blocker.close();
    assert.equal(busy.code, 1);
    assert.match(busy.err, /EADDRINUSE/);
  });
});
