'use strict';
// The control API: faults, recorded requests, counters (over HTTP and HTTPS), resets with
// a seed, and the start-up contract of main.js.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const https = require('node:https');
const net = require('node:net');
const { execFileSync, spawn } = require('node:child_process');
const docs = require('../testing/documents');
const { startEmulator, useEmulator, request, DEMO_KEY } = require('../testing/harness');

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

  it('counts requests, operations and connections; a keep-alive client uses one connection', async () => {
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    const body = { query: docs.listWorkspaces, operationName: 'listWorkspaces' };
    for (let i = 0; i < 3; i++) {
      await request(emu.base, 'POST', '/graphql', { body, agent, headers: { authorization: `Bearer ${DEMO_KEY}` } });
    }
    agent.destroy();
    await request(emu.base, 'POST', '/graphql', { body, agent: false, headers: { authorization: `Bearer ${DEMO_KEY}`, connection: 'close' } });
    const c = await emu.control('GET', 'counters');
    assert.deepEqual(c, { requests: 4, graphql: 4, operations: { listWorkspaces: 4 }, connections: 2, tlsHandshakes: 0, tlsFailures: 0 });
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
  before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvex-emulator-tls-'));
    execFileSync(path.join(__dirname, '..', '..', 'tests', 'support', 'make_test_certs'), [dir]);
    const read = (f) => fs.readFileSync(path.join(dir, f));
    emu = await startEmulator({ tls: { cert: read('server.pem'), key: read('server.key'), ca: read('ca.pem') } });
  });
  after(async () => {
    await emu.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  it('serves over TLS and counts one handshake per connection, and failed handshakes', async () => {
    const ca = fs.readFileSync(path.join(dir, 'ca.pem'));
    const agent = new https.Agent({ keepAlive: true, maxSockets: 1, ca });
    for (let i = 0; i < 3; i++) {
      const res = await request(emu.base, 'POST', '/graphql', {
        body: { query: docs.listWorkspaces, operationName: 'listWorkspaces' },
        headers: { authorization: `Bearer ${DEMO_KEY}` },
        agent,
      });
      assert.equal(res.status, 200);
    }
    agent.destroy();
    const wrongCA = fs.readFileSync(path.join(dir, 'other-ca.pem'));
    await assert.rejects(request(emu.base, 'GET', '/', { ca: wrongCA, agent: false }), /self-signed|unable to verify|certificate/);
    await new Promise((resolve) => setTimeout(resolve, 50));
    const c = await emu.control('GET', 'counters');
    assert.deepEqual([c.requests, c.connections, c.tlsHandshakes, c.tlsFailures], [3, 1, 1, 1]);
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
