'use strict';
// The platform's behaviour across operations: state that persists, deployments that
// progress, and the errors a real platform gives.

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const docs = require('../testing/documents');
const { useEmulator, ALICE_KEY, BOB_KEY } = require('../testing/harness');

const emu = useEmulator();

const backend = { project: 'backend', workspaceSlug: 'demo' };
const statusOf = async (name, ws = 'demo', proj = 'backend') =>
  (await emu.data(docs.listServices, { ws, proj })).serviceList.nodes.find((s) => s.name === name);
const errorOf = async (doc, vars, opts) => {
  const res = await emu.gql(doc, vars, opts);
  assert.equal(res.status, 200, res.text);
  assert.ok(res.json.errors, `expected an error, got ${res.text}`);
  return res.json.errors[0].message;
};

describe('services', () => {
  it('a created service appears in the list and moves building -> deploying -> active', async () => {
    await emu.data(docs.createService, { input: { name: 'myapi', source: 'repo', repo: 'myrepo', ...backend } });
    const seen = [];
    for (let i = 0; i < 5; i++) seen.push((await statusOf('myapi')).status);
    assert.deepEqual(seen, ['building', 'deploying', 'active', 'active', 'active']);
    const build = await emu.data(docs.getServiceLogs, { input: { serviceId: (await statusOf('myapi')).id, logType: 'BUILD' } });
    assert.match(build.serviceLogs.entries.at(-1).message, /Pushing image/);
  });

  it('follows an arranged plan, including a failure with its message', async () => {
    await emu.control('POST', 'deployments', {
      service: 'myapi',
      steps: [{ status: 'building', reads: 2 }, { status: 'failed', errorMessage: 'exit code 1' }],
    });
    await emu.data(docs.createService, { input: { name: 'myapi', repo: 'myrepo', ...backend } });
    const seen = [];
    for (let i = 0; i < 4; i++) {
      const s = await statusOf('myapi');
      seen.push(`${s.status}:${s.errorMessage}`);
    }
    assert.deepEqual(seen, ['building:', 'building:', 'failed:exit code 1', 'failed:exit code 1']);
    const build = await emu.data(docs.getServiceLogs, { input: { serviceId: (await statusOf('myapi')).id, logType: 'BUILD', query: 'exit code' } });
    assert.equal(build.serviceLogs.entries[0].level, 'error');
  });

  it('the control API sets a status at once', async () => {
    await emu.control('POST', 'services/status', { service: 'api', status: 'crashed', errorMessage: 'OOM killed' });
    const api = await statusOf('api');
    assert.equal(api.status, 'crashed');
    assert.equal(api.errorMessage, 'OOM killed');
  });

  it('update changes only the given settings, merges env vars and redeploys', async () => {
    const before = await statusOf('api');
    await emu.data(docs.updateService, {
      input: { name: 'api', ...backend, memory: '1024Mi', envVars: [{ key: 'LOG_LEVEL', value: 'debug' }, { key: 'NEW', value: 'x' }] },
    });
    const after = await statusOf('api');
    assert.equal(after.status, 'building');
    assert.equal(after.memory, '1024Mi');
    assert.equal(after.vcpus, before.vcpus);
    assert.notEqual(after.commitHash, before.commitHash);
    assert.deepEqual(after.envVars.map((e) => `${e.key}=${e.value}`), [
      'NODE_ENV=production',
      'LOG_LEVEL=debug',
      `DATABASE_URL=${before.envVars[2].value}`,
      'NEW=x',
    ]);
  });

  it('deleting removes the service for good', async () => {
    await emu.data(docs.deleteService, { name: 'worker', serviceId: null, project: 'backend', projectId: null, ws: 'demo' });
    assert.equal(await statusOf('worker'), undefined);
    assert.equal(
      await errorOf(docs.deleteService, { name: 'worker', serviceId: null, project: 'backend', projectId: null, ws: 'demo' }),
      'service "worker" not found in project "backend" of workspace "demo"',
    );
  });

  it('refuses what the platform refuses', async () => {
    const create = (input) => errorOf(docs.createService, { input: { ...backend, ...input } });
    assert.equal(await create({ name: 'api', repo: 'api' }), 'service "api" already exists in project "backend"');
    assert.match(await create({ name: 'Bad_Name', repo: 'api' }), /^invalid service name "Bad_Name"/);
    assert.match(await create({ name: 'x', repo: 'nope' }), /^repository "nope" not found in workspace "demo"/);
    assert.match(await create({ name: 'x', repo: 'api', memory: '3Mi' }), /^invalid memory "3Mi": use 128Mi/);
    assert.equal(await create({ name: 'x', image: 'nginx', ports: [{ name: 'http', port: 0, protocol: 'http', visibility: 'public' }] }), 'invalid port 0: use 1 to 65535');
    assert.match(await create({ name: 'x', repo: 'api', project: 'nope' }), /^project "nope" not found/);
    assert.match(await errorOf(docs.createService, { input: { name: 'x', repo: 'org/x', host: 'github' } }, { key: ALICE_KEY }), /GitHub App is not installed/);
  });

  it('an image service gets the port its image is known for, or none', async () => {
    const nginx = await emu.data(docs.createService, { input: { name: 'proxy', image: 'nginx:latest', ...backend } });
    assert.equal(nginx.serviceCreate.status, 'deploying');
    assert.deepEqual(nginx.serviceCreate.ports.map((p) => p.port), ['80']);
    const worker = await emu.data(docs.createService, { input: { name: 'cron', image: 'ghcr.io/x/cron:1', ...backend } });
    assert.deepEqual(worker.serviceCreate.ports, []);
  });

  it('lists every project of the workspace when no project is named', async () => {
    const all = await emu.data(docs.listServices, { ws: null, proj: null });
    assert.deepEqual(all.serviceList.nodes.map((s) => s.name), ['api', 'worker', 'jobs', 'maindb', 'web']);
  });
});

describe('secrets', () => {
  const env = async () => (await statusOf('api')).envVars.map((e) => `${e.key}=${e.value}`);

  it('set merges, replace replaces, delete removes; each redeploys', async () => {
    await emu.data(docs.setSecrets, { input: { name: 'api', ...backend, envVars: [{ key: 'LOG_LEVEL', value: 'warn' }, { key: 'A', value: '=1' }] } });
    assert.deepEqual((await env()).slice(0, 2), ['NODE_ENV=production', 'LOG_LEVEL=warn']);
    assert.equal((await env()).at(-1), 'A==1');
    await emu.data(docs.setSecrets, { input: { name: 'api', ...backend, envVars: [{ key: 'ONLY', value: 'me' }], replace: true } });
    assert.deepEqual(await env(), ['ONLY=me']);
    const res = await emu.data(docs.deleteSecrets, { input: { name: 'api', ...backend, keys: ['ONLY', 'ABSENT'] } });
    assert.equal(res.serviceDeleteSecrets.status, 'building');
    assert.deepEqual(await env(), []);
  });

  it('refuses names no environment can carry, and unknown services', async () => {
    const set = (envVars, name = 'api') => errorOf(docs.setSecrets, { input: { name, ...backend, envVars } });
    assert.equal(await set([{ key: 'A B', value: '1' }]), 'invalid environment variable name "A B"');
    assert.equal(await set([{ key: '', value: '1' }]), 'invalid environment variable name ""');
    assert.match(await set([{ key: 'A', value: '1' }], 'ghost'), /^service "ghost" not found/);
  });
});

describe('logs and metrics', () => {
  const logs = (input) => emu.data(docs.getServiceLogs, { input: { serviceId: 'svc_api', logType: 'RUNTIME', ...input } });

  it('honours limit, query, time window and hasMore', async () => {
    const all = await logs({ limit: 500 });
    assert.equal(all.serviceLogs.entries.length, 240);
    assert.equal(all.serviceLogs.hasMore, false);
    const stamps = all.serviceLogs.entries.map((e) => e.timestamp);
    assert.deepEqual([...stamps].sort(), stamps);
    const last10 = await logs({ limit: 10 });
    assert.deepEqual(last10.serviceLogs.entries, all.serviceLogs.entries.slice(-10));
    assert.equal(last10.serviceLogs.hasMore, true);
    const errors = await logs({ query: 'UPSTREAM TIMEOUT' });
    assert.ok(errors.serviceLogs.entries.length > 0);
    assert.ok(errors.serviceLogs.entries.every((e) => e.level === 'error'));
    const start = stamps[100];
    const end = stamps[109];
    const window = await logs({ startTime: start, endTime: end });
    assert.deepEqual(window.serviceLogs.entries.map((e) => e.timestamp), stamps.slice(100, 110));
    const defaults = await logs({});
    assert.equal(defaults.serviceLogs.entries.length, 100);
  });

  it('rejects a bad log type, time or limit', async () => {
    const err = (input) => errorOf(docs.getServiceLogs, { input: { serviceId: 'svc_api', logType: 'RUNTIME', ...input } });
    assert.match(await err({ logType: 'DEPLOY' }), /^invalid logType "DEPLOY"/);
    assert.match(await err({ startTime: 'yesterday' }), /^invalid startTime "yesterday"/);
    assert.match(await err({ limit: 0 }), /^invalid limit 0/);
  });

  it('gives series per range, capped by maxDataPoints and settable per service', async () => {
    const metrics = (timeRange, maxDataPoints = null, serviceId = 'svc_api') =>
      emu.data(docs.getServiceMetrics, { serviceId, timeRange, maxDataPoints });
    const hour = await metrics('ONE_HOUR');
    assert.equal(hour.serviceMetrics.cpuUsage.dataPoints.length, 60);
    assert.equal(hour.serviceMetrics.memoryLimitMB, 512);
    assert.equal(hour.serviceMetrics.cpuLimitVCPUs, 0.5);
    assert.deepEqual(hour.serviceMetrics.diskUsageMB.dataPoints, []);
    assert.equal((await metrics('SEVEN_DAYS', 50)).serviceMetrics.memoryUsageMB.dataPoints.length, 50);
    const never = await metrics('ONE_HOUR', null, 'svc_jobs');
    assert.deepEqual(never.serviceMetrics.cpuUsage.dataPoints, []);
    await emu.control('POST', 'services/metrics', { service: 'api', points: { cpuUsage: 51, memoryUsageMB: 1, networkReceiveBytesPerSec: 0 } });
    const set = (await metrics('ONE_HOUR')).serviceMetrics;
    assert.equal(set.cpuUsage.dataPoints.length, 51);
    assert.equal(set.memoryUsageMB.dataPoints.length, 1);
    assert.equal(set.networkReceiveBytesPerSec.dataPoints.length, 0);
    assert.equal(set.networkTransmitBytesPerSec.dataPoints.length, 60);
    const db = (await metrics('ONE_HOUR', null, (await statusOf('maindb')).id)).serviceMetrics;
    assert.equal(db.volumeSizeGi, 10);
    assert.equal(db.diskUsageMB.dataPoints.length, 60);
  });
});

describe('exec', () => {
  const run = async (command, name = 'api') =>
    (await emu.data(docs.execService, { serviceId: null, name, command, project: 'backend', ws: 'demo' })).serviceExec;

  it('runs a simulated shell inside the service', async () => {
    const cases = [
      ['echo hello world', 0, 'hello world\n', ''],
      ['echo "$NODE_ENV" \'$NODE_ENV\'', 0, 'production $NODE_ENV\n', ''],
      ['pwd', 0, '/app\n', ''],
      ['true', 0, '', ''],
      ['false', 1, '', ''],
      ['exit 3', 3, '', ''],
      ['echo oops >&2', 0, '', 'oops\n'],
      ['cat /etc/missing', 1, '', 'cat: /etc/missing: No such file or directory\n'],
      ['rm -rf /', 1, '', "rm: cannot remove '/': No such file or directory\n"],
      ['curl http://example.com', 127, '', 'sh: 1: curl: not found\n'],
      ['false || echo fallback; echo $?', 0, 'fallback\n0\n', ''],
      ['sh -c echo a b', 0, '\n', ''],
      ['sh -c "echo a b"', 0, 'a b\n', ''],
    ];
    for (const [command, exitCode, stdout, stderr] of cases) {
      assert.deepEqual(await run(command), { exitCode, stdout, stderr }, command);
    }
    assert.match((await run('env')).stdout, /^PORT=8080$/m);
    assert.match((await run('cat /app/package.json')).stdout, /"name": "api"/);
  });

  it('keeps files written by one command for the next', async () => {
    await run('echo first > /tmp/note');
    await run('echo second >> /tmp/note');
    assert.equal((await run('cat /tmp/note')).stdout, 'first\nsecond\n');
  });

  it('refuses a service that is not running', async () => {
    const message = await errorOf(docs.execService, { serviceId: null, name: 'jobs', command: 'ls', project: 'backend', ws: 'demo' });
    assert.equal(message, 'service "jobs" is not running (status: failed)');
  });
});

describe('workspaces and projects', () => {
  it('an accepted invite makes a member; a declined or revoked one cannot be accepted', async () => {
    await emu.data(docs.acceptInvite, { id: 'inv_labs_demo' });
    const slugs = (await emu.data(docs.listWorkspaces)).workspaceList.map((w) => w.slug);
    assert.deepEqual(slugs, ['demo', 'acme', 'labs']);
    assert.deepEqual((await emu.data(docs.listMyInvites)).workspaceListMyInvites, []);
    assert.equal(await errorOf(docs.acceptInvite, { id: 'inv_labs_demo' }), 'invite "inv_labs_demo" is already accepted');
    assert.equal(await errorOf(docs.acceptInvite, { id: 'inv_carol' }), 'invite "inv_carol" is not addressed to you');
  });

  it('an invite to a user reaches that user', async () => {
    const inv = await emu.data(docs.inviteToWorkspace, { id: 'ws_demo', user: 'bob@example.com', role: null });
    assert.equal(inv.workspaceInvite.role, 'member');
    const bobs = await emu.data(docs.listMyInvites, undefined, { key: BOB_KEY });
    assert.deepEqual(bobs.workspaceListMyInvites.map((i) => i.id), [inv.workspaceInvite.id]);
    await emu.data(docs.declineInvite, { id: inv.workspaceInvite.id }, { key: BOB_KEY });
    assert.equal(await errorOf(docs.revokeInvite, { id: inv.workspaceInvite.id }), `invite "${inv.workspaceInvite.id}" is already declined`);
  });

  it('guards workspace slugs, roles and ownership', async () => {
    assert.equal(
      await errorOf(docs.createWorkspace, { name: 'Demo again', slug: 'demo', description: null }),
      'workspace slug "demo" is already taken',
    );
    assert.match(await errorOf(docs.createWorkspace, { name: 'x', slug: 'Bad Slug', description: null }), /^invalid workspace slug "Bad Slug"/);
    assert.match(await errorOf(docs.inviteToWorkspace, { id: 'ws_demo', user: 'carol@example.com', role: 'god' }), /^invalid role "god"/);
    assert.equal(await errorOf(docs.deleteWorkspace, { id: 'ws_acme' }), 'only owner members of workspace "acme" can delete it');
    assert.equal(await errorOf(docs.removeWorkspaceMember, { wsId: 'ws_demo', userId: 'usr_demo' }), 'cannot remove the last owner of workspace "demo"');
  });

  it('a new workspace has a default project; deleting a project deletes its services', async () => {
    const ws = await emu.data(docs.createWorkspace, { name: 'Side', slug: 'side', description: 'x' });
    assert.equal(ws.workspaceCreate.isDefault, false);
    const projects = await emu.data(docs.listProjects, { ws: 'side' });
    assert.deepEqual(projects.projectList.nodes.map((p) => p.slug), ['default']);
    await emu.data(docs.deleteProject, { slug: 'frontend', ws: 'demo' });
    const left = await emu.data(docs.listServices, { ws: 'demo', proj: null });
    assert.ok(!left.serviceList.nodes.some((s) => s.name === 'web'));
    assert.equal(
      await errorOf(docs.createProject, { input: { name: 'Backend', workspaceSlug: 'demo' } }),
      'project "backend" already exists in workspace "demo"',
    );
  });
});

describe('templates', () => {
  it('deploys services with computed outputs and lists the instance', async () => {
    const res = await emu.data(docs.deployTemplate, {
      input: { template: 'wordpress', name: 'blog', ...backend, variables: [{ key: 'site_title', value: 'My Blog' }] },
    });
    const deployed = res.templateDeploy;
    assert.deepEqual(deployed.services.map((s) => `${s.name}:${s.status}`), ['blog-app:deploying', 'blog-db:deploying']);
    assert.equal(deployed.outputs.find((o) => o.key === 'site').value, 'https://blog-app-demo.orvex.app');
    const app = await statusOf('blog-app');
    assert.ok(app.envVars.some((e) => e.key === 'WORDPRESS_TITLE' && e.value === 'My Blog'));
    const instances = await emu.data(docs.listTemplateInstances, { project: 'backend', projectId: null, ws: 'demo' });
    assert.deepEqual(instances.templateInstanceList.map((i) => i.name), ['maindb', 'blog']);
  });

  it('checks the template, the instance name and the variables', async () => {
    const deploy = (input) => errorOf(docs.deployTemplate, { input: { name: 'x', ...backend, ...input } });
    assert.equal(await deploy({ template: 'nope' }), 'template "nope" not found');
    assert.equal(await deploy({ template: 'wordpress' }), 'variable "site_title" is required by template "wordpress"');
    assert.equal(await deploy({ template: 'redis', variables: [{ key: 'colour', value: 'red' }] }), 'template "redis" has no variable "colour"');
    assert.match(await deploy({ template: 'postgres', variables: [{ key: 'storage_gi', value: 'lots' }] }), /must be a number/);
    assert.equal(await deploy({ template: 'postgres', name: 'maindb' }), 'template instance "maindb" already exists in project "backend"');
  });

  it('searches the catalogue', async () => {
    const found = await emu.data(docs.listTemplates, { search: 'CACHE' });
    assert.deepEqual(found.templateList.map((t) => t.slug), ['redis']);
  });
});

describe('repositories', () => {
  it('issues a fresh token on every request', async () => {
    const input = { name: 'api', host: null, workspaceSlug: 'demo' };
    const a = await emu.data(docs.getRepoToken, { input });
    const b = await emu.data(docs.getRepoToken, { input });
    assert.notEqual(a.repoGetToken.gitRemote, b.repoGetToken.gitRemote);
    assert.ok(Date.parse(a.repoGetToken.expiresAt) > Date.now());
  });

  it('creates GitHub repositories only with GitHub OAuth, and refuses duplicates', async () => {
    const gh = await emu.data(docs.createRepo, { input: { name: 'newapi', host: 'github' } });
    assert.match(gh.repoCreate.gitRemote, /@github\.com\/demo-dev\/newapi\.git$/);
    assert.match(await errorOf(docs.createRepo, { input: { name: 'x', host: 'github' } }, { key: ALICE_KEY }), /^GitHub OAuth is not connected/);
    assert.equal(await errorOf(docs.createRepo, { input: { name: 'api' } }), 'repository "api" already exists in workspace "demo"');
    assert.match(await errorOf(docs.createRepo, { input: { name: 'x', host: 'gitlab' } }), /^unsupported git host "gitlab"/);
  });
});

describe('DNS and domains', () => {
  const add = (vars) => emu.gql(docs.addDNSRecord, { zone: 'example.com', ttl: null, ws: null, ...vars });

  it('adds and deletes records with type and content checks', async () => {
    const ok = await add({ name: 'api', recordType: 'aaaa', content: '2001:db8::1' });
    const rec = ok.json.data.dnsAddRecord;
    assert.deepEqual([rec.type, rec.ttl, rec.managed], ['AAAA', 300, false]);
    const bad = async (vars) => (await add(vars)).json.errors[0].message;
    assert.equal(await bad({ name: 'x', recordType: 'SRV', content: 'x' }), 'unsupported record type "SRV": use A, AAAA, CNAME, MX, TXT or CAA');
    assert.match(await bad({ name: 'x', recordType: 'A', content: 'not-an-ip' }), /^invalid A record content "not-an-ip"/);
    assert.equal(await bad({ name: '@', recordType: 'CNAME', content: 'x.example.net' }), 'a CNAME record cannot be placed at the zone apex');
    assert.match(await bad({ zone: 'staging.dev', name: 'x', recordType: 'A', content: '1.2.3.4' }), /^DNS zone "staging.dev" is not active \(status: pending\)/);
    await emu.data(docs.deleteDNSRecord, { zone: 'example.com', recordId: rec.id, ws: null });
    assert.equal(
      await errorOf(docs.deleteDNSRecord, { zone: 'example.com', recordId: 'rec_www', ws: null }),
      'record "rec_www" is managed by the platform and cannot be deleted',
    );
  });

  it('attaches a domain inside an active zone with a managed record, and removes it', async () => {
    const vars = { name: 'api', project: 'backend', ws: 'demo' };
    await emu.data(docs.addDomain, { ...vars, domain: 'API.example.com' });
    const records = (await emu.data(docs.listDNSRecords, { zone: 'example.com', ws: null })).dnsListRecords;
    assert.ok(records.some((r) => r.name === 'api' && r.type === 'CNAME' && r.content === 'api-demo.orvex.app' && r.managed));
    const api = await statusOf('api');
    assert.deepEqual([api.customDomain, api.customDomainStatus], ['api.example.com', 'provisioning']);
    assert.equal((await statusOf('api')).customDomainStatus, 'active');
    assert.equal(await errorOf(docs.addDomain, { ...vars, name: 'worker', domain: 'api.example.com' }), 'domain "api.example.com" is already attached to another service');
    assert.match(await errorOf(docs.addDomain, { ...vars, domain: 'api.other.org' }), /^domain "api.other.org" is not inside any DNS zone of workspace "demo"/);
    assert.match(await errorOf(docs.addDomain, { ...vars, domain: 'x.staging.dev' }), /^DNS zone "staging.dev" is not active/);
    const removed = await emu.data(docs.removeDomain, vars);
    assert.equal(removed.domainRemove.message, 'Custom domain api.example.com removed from api');
    assert.equal(await errorOf(docs.removeDomain, vars), 'service "api" has no custom domain');
  });
});

describe('chat', () => {
  it('numbers messages per channel and pages forward with a cursor', async () => {
    for (let i = 1; i <= 5; i++) await emu.data(docs.sendChatMessage, { ws: 'demo', channel: 'frontend', content: `m${i}` });
    const read = (cursor, limit) => emu.data(docs.readChat, { ws: 'demo', channel: 'frontend', cursor, limit });
    const first = (await read(null, 2)).chatRead;
    assert.deepEqual([first.messages.map((m) => m.content), first.nextCursor, first.hasMore], [['m1', 'm2'], 2, true]);
    const last = (await read(4, 50)).chatRead;
    assert.deepEqual([last.messages.map((m) => m.seq), last.nextCursor, last.hasMore], [[5], 5, false]);
    const none = (await read(5, 50)).chatRead;
    assert.deepEqual([none.messages, none.nextCursor, none.hasMore], [[], 5, false]);
    assert.equal(first.messages[0].senderName, 'Demo User');
    assert.equal(first.messages[0].metadata, '{"client":"orvex-cli"}');
    assert.equal((await read(null, 500)).chatRead.messages.length, 5);
  });

  it('refuses unknown channels and empty messages', async () => {
    assert.match(await errorOf(docs.sendChatMessage, { ws: 'demo', channel: 'nope', content: 'x' }), /^channel "nope" not found/);
    assert.equal(await errorOf(docs.sendChatMessage, { ws: 'demo', channel: null, content: '  ' }), 'message content is required');
    assert.equal(await errorOf(docs.readChat, { ws: '', channel: null, cursor: null, limit: null }), 'a workspace slug is required');
  });
});

describe('account and billing', () => {
  it('bills the workspace from its running services under the owner plan', async () => {
    await emu.control('POST', 'clock', { now: '2025-03-11T00:00:00Z' });
    const bill = (await emu.data(docs.getUsageBillBreakdown, { ws: 'acme' })).usageBillBreakdown;
    // One 128Mi, 0.1 vCPU service for the 240 hours since 1 March, on the team plan.
    assert.deepEqual(bill.memory, { quantity: '30.00', unitPrice: '0.0050', unit: 'GiB-hour', totalCents: 15 });
    assert.deepEqual(bill.cpu, { quantity: '24.00', unitPrice: '0.0200', unit: 'vCPU-hour', totalCents: 48 });
    assert.equal(bill.planFeeCents, 5000);
    assert.equal(bill.currentBillCents, 5000);
    assert.deepEqual([bill.periodStart, bill.periodEnd], ['2025-03-01T00:00:00Z', '2025-04-01T00:00:00Z']);
  });

  it('an OAuth-less user without workspaces still has an account', async () => {
    const bob = await emu.data(docs.getAccountStatus, undefined, { key: BOB_KEY });
    assert.equal(bob.accountStatus.defaultWorkspace, '');
    assert.deepEqual((await emu.data(docs.listWorkspaces, undefined, { key: BOB_KEY })).workspaceList, []);
    assert.match(await errorOf(docs.listProjects, { ws: null }, { key: BOB_KEY }), /^you have no workspace yet/);
  });
});
