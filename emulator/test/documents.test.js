'use strict';
// Every operation document the client sends validates and executes against the seeded
// platform, and answers with exactly the fields it selects.

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const docs = require('../testing/documents');
const { useEmulator, ALICE_KEY } = require('../testing/harness');
const { assertShape } = require('../testing/shape');

// For each operation: its variables (absent for operations without any), the key to send
// when not the demo user's, and a check of what it did.
const CASES = {
  getAccountStatus: {
    check: (d) => assert.equal(d.accountStatus.email, 'demo@example.com'),
  },
  getUsageBillBreakdown: {
    vars: { ws: 'demo' },
    check: (d) => assert.ok(d.usageBillBreakdown.currentBillCents >= d.usageBillBreakdown.planFeeCents),
  },
  listWorkspaces: {
    check: (d) => assert.deepEqual(d.workspaceList.map((w) => w.slug), ['demo', 'acme']),
  },
  createWorkspace: {
    vars: { name: 'New Team', slug: 'new-team', description: null },
    check: (d) => assert.equal(d.workspaceCreate.role, 'owner'),
  },
  deleteWorkspace: {
    vars: { id: 'ws_labs' },
    key: ALICE_KEY,
    check: (d) => assert.equal(d.workspaceDelete, true),
  },
  listWorkspaceMembers: {
    vars: { slug: 'demo' },
    check: (d) => assert.deepEqual(d.workspaceListMembers.map((m) => m.username), ['demo', 'alice']),
  },
  inviteToWorkspace: {
    vars: { id: 'ws_demo', user: 'bob', role: 'admin' },
    check: (d) => assert.equal(d.workspaceInvite.status, 'pending'),
  },
  removeWorkspaceMember: {
    vars: { wsId: 'ws_demo', userId: 'usr_alice' },
    check: (d) => assert.equal(d.workspaceRemoveMember, true),
  },
  listMyInvites: {
    check: (d) => assert.deepEqual(d.workspaceListMyInvites.map((i) => i.workspaceSlug), ['labs']),
  },
  listWorkspaceInvites: {
    vars: { slug: 'demo' },
    check: (d) => assert.deepEqual(d.workspaceListInvites.map((i) => i.status), ['pending', 'revoked']),
  },
  acceptInvite: { vars: { id: 'inv_labs_demo' }, check: (d) => assert.equal(d.workspaceAcceptInvite, true) },
  declineInvite: { vars: { id: 'inv_labs_demo' }, check: (d) => assert.equal(d.workspaceDeclineInvite, true) },
  revokeInvite: { vars: { id: 'inv_carol' }, check: (d) => assert.equal(d.workspaceRevokeInvite, true) },
  listProjects: {
    vars: { ws: null },
    check: (d) => assert.deepEqual(d.projectList.nodes.map((p) => p.slug), ['default', 'backend', 'frontend']),
  },
  createProject: {
    vars: { input: { name: 'Data Pipeline', workspaceSlug: 'demo' } },
    check: (d) => assert.equal(d.projectCreate.slug, 'data-pipeline'),
  },
  deleteProject: { vars: { slug: 'frontend', ws: 'demo' }, check: (d) => assert.equal(d.projectDelete, true) },
  createService: {
    vars: {
      input: {
        name: 'myapi',
        source: 'repo',
        repo: 'myrepo',
        project: 'backend',
        workspaceSlug: 'demo',
        ports: [{ name: 'http', port: 3000, protocol: 'http', visibility: 'public' }],
        envVars: [{ key: 'NODE_ENV', value: 'production' }],
        memory: '512Mi',
      },
    },
    check: (d) => {
      assert.equal(d.serviceCreate.status, 'building');
      assert.equal(d.serviceCreate.ports[0].publicEndpoint, 'https://myapi-demo.orvex.app');
    },
  },
  updateService: {
    vars: { input: { name: 'api', project: 'backend', workspaceSlug: 'demo', memory: '1024Mi' } },
    check: (d) => assert.equal(d.serviceUpdate.status, 'building'),
  },
  deleteService: {
    vars: { name: 'worker', serviceId: null, project: 'backend', projectId: null, ws: 'demo' },
    check: (d) => assert.equal(d.serviceDelete.serviceId, 'svc_worker'),
  },
  listServices: {
    vars: { ws: 'demo', proj: 'backend' },
    check: (d) => assert.deepEqual(d.serviceList.nodes.map((s) => s.name), ['api', 'worker', 'jobs', 'maindb']),
  },
  createRepo: {
    vars: { input: { name: 'newrepo', host: 'orvex', workspaceSlug: 'demo' } },
    check: (d) => assert.match(d.repoCreate.gitRemote, /^https:\/\/orvex:orxgit_[0-9a-f]+@git\.orvex\.cloud\/demo\/newrepo\.git$/),
  },
  getRepoToken: {
    vars: { input: { name: 'api', host: 'orvex', workspaceSlug: 'demo' } },
    check: (d) => assert.match(d.repoGetToken.gitRemote, /@git\.orvex\.cloud\/demo\/api\.git$/),
  },
  listTemplates: {
    vars: { search: null },
    check: (d) => assert.deepEqual(d.templateList.map((t) => t.slug), ['postgres', 'redis', 'wordpress']),
  },
  deployTemplate: {
    vars: {
      input: {
        template: 'postgres',
        name: 'mydb',
        workspaceSlug: 'demo',
        project: 'backend',
        variables: [{ key: 'database_name', value: 'shop' }],
      },
    },
    check: (d) => {
      assert.equal(d.templateDeploy.services[0].name, 'mydb');
      assert.equal(d.templateDeploy.outputs.find((o) => o.key === 'database').value, 'shop');
    },
  },
  listTemplateInstances: {
    vars: { project: 'backend', projectId: null, ws: 'demo' },
    check: (d) => assert.equal(d.templateInstanceList[0].name, 'maindb'),
  },
  listDNSZones: {
    vars: { ws: 'demo' },
    check: (d) => assert.deepEqual(d.dnsListZones.map((z) => z.status), ['active', 'pending']),
  },
  listDNSRecords: {
    vars: { zone: 'example.com', ws: 'demo' },
    check: (d) => assert.ok(d.dnsListRecords.some((r) => r.managed && r.type === 'NS')),
  },
  addDNSRecord: {
    vars: { zone: 'example.com', name: 'api', recordType: 'A', content: '203.0.113.5', ttl: 300, ws: 'demo' },
    check: (d) => assert.equal(d.dnsAddRecord.managed, false),
  },
  deleteDNSRecord: {
    vars: { zone: 'example.com', recordId: 'rec_spf', ws: 'demo' },
    check: (d) => assert.equal(d.dnsDeleteRecord, true),
  },
  addDomain: {
    vars: { name: 'api', domain: 'api.example.com', project: 'backend', ws: 'demo' },
    check: (d) => assert.equal(d.domainAdd.status, 'provisioning'),
  },
  removeDomain: {
    vars: { name: 'web', project: 'frontend', ws: 'demo' },
    check: (d) => assert.match(d.domainRemove.message, /www\.example\.com/),
  },
  sendChatMessage: {
    vars: { ws: 'demo', channel: null, content: 'hello team' },
    check: (d) => assert.equal(d.chatSend.seq, 3),
  },
  readChat: {
    vars: { ws: 'demo', channel: 'backend', cursor: null, limit: 50 },
    check: (d) => assert.deepEqual(d.chatRead.messages.map((m) => m.seq), [1, 2]),
  },
  getServiceLogs: {
    vars: { input: { serviceId: 'svc_api', logType: 'RUNTIME', limit: 20 } },
    check: (d) => {
      assert.equal(d.serviceLogs.entries.length, 20);
      assert.equal(d.serviceLogs.hasMore, true);
    },
  },
  getServiceMetrics: {
    vars: { serviceId: 'svc_api', timeRange: 'ONE_HOUR', maxDataPoints: 50 },
    check: (d) => assert.equal(d.serviceMetrics.cpuUsage.dataPoints.length, 50),
  },
  execService: {
    vars: { serviceId: null, name: 'api', command: 'echo hello', project: 'backend', ws: 'demo' },
    check: (d) => assert.deepEqual(d.serviceExec, { exitCode: 0, stdout: 'hello\n', stderr: '' }),
  },
  setSecrets: {
    vars: { input: { name: 'api', project: 'backend', workspaceSlug: 'demo', envVars: [{ key: 'A', value: '1' }] } },
    check: (d) => assert.equal(d.serviceSetSecrets.name, 'api'),
  },
  deleteSecrets: {
    vars: { input: { name: 'api', project: 'backend', workspaceSlug: 'demo', keys: ['LOG_LEVEL'] } },
    check: (d) => assert.equal(d.serviceDeleteSecrets.serviceId, 'svc_api'),
  },
};

describe('operation documents', () => {
  const emu = useEmulator();

  it('covers every document in the SDK folder, each as the client sends it', () => {
    assert.deepEqual(Object.keys(CASES).sort(), Object.keys(docs).sort());
    // The header the client does not send is gone: what is left is the operation itself.
    for (const [name, doc] of Object.entries(docs)) {
      assert.match(doc, /^\s*(query|mutation) [a-z][A-Za-z0-9]*\b/, name);
    }
  });

  for (const [name, c] of Object.entries(CASES)) {
    it(`${name} executes and returns exactly the selected fields`, async () => {
      const res = await emu.gql(docs[name], c.vars, { key: c.key });
      assert.equal(res.status, 200, res.text);
      assert.equal(res.json.errors, undefined, res.text);
      assertShape(docs[name], res.json.data);
      c.check(res.json.data);
    });
  }
});
