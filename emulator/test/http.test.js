'use strict';
// The wire: how the GraphQL endpoint answers bad input, authentication failures, validation
// failures and resolver errors; the release endpoint; unknown routes.

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const docs = require('../testing/documents');
const { useEmulator, DEMO_KEY } = require('../testing/harness');

describe('GraphQL endpoint', () => {
  const emu = useEmulator();
  const post = (body, headers = { authorization: `Bearer ${DEMO_KEY}` }) =>
    emu.request('POST', '/graphql', { body, headers: { 'content-type': 'application/json', ...headers } });

  it('answers validation failures with 422 and GRAPHQL_VALIDATION_FAILED', async () => {
    const cases = [
      ['query listWorkspaces { workspaceList { id slugg } }', /Cannot query field "slugg" on type "Workspace". Did you mean "slug"\?/],
      ['query q { workspaceList(first: 3) { id } }', /Unknown argument "first"/],
      ['query q($x: Nope) { workspaceList { id } }', /Unknown type "Nope"/],
      ['mutation m { projectCreate(input: {name: "x", color: "red"}) { id } }', /Field "color" is not defined by type "CreateProjectInput"/],
    ];
    for (const [query, message] of cases) {
      const res = await post({ query });
      assert.equal(res.status, 422, query);
      assert.match(res.json.errors[0].message, message);
      assert.equal(res.json.errors[0].extensions.code, 'GRAPHQL_VALIDATION_FAILED');
      assert.ok(res.json.errors[0].locations[0].line >= 1);
      assert.equal(res.json.data, undefined);
    }
  });

  it('answers variables that do not fit the schema with 422', async () => {
    const missing = await post({ query: docs.listWorkspaceMembers, variables: {}, operationName: 'listWorkspaceMembers' });
    assert.equal(missing.status, 422);
    assert.match(missing.json.errors[0].message, /Variable "\$slug" of required type "String!" was not provided/);
    const unknownField = await post({
      query: docs.createProject,
      variables: { input: { name: 'x', colour: 'red' } },
      operationName: 'createProject',
    });
    assert.equal(unknownField.status, 422);
    assert.match(unknownField.json.errors[0].message, /Field "colour" is not defined by type "CreateProjectInput"/);
    assert.equal(unknownField.json.errors[0].extensions.code, 'GRAPHQL_VALIDATION_FAILED');
  });

  it('answers resolver errors with 200, the error list and null data', async () => {
    const res = await emu.gql(docs.deleteWorkspace, { id: 'ws_nope' });
    assert.equal(res.status, 200);
    assert.equal(res.json.data, null);
    assert.deepEqual(res.json.errors, [
      {
        message: 'workspace "ws_nope" not found',
        locations: [{ line: 3, column: 2 }],
        path: ['workspaceDelete'],
        extensions: { code: 'NOT_FOUND' },
      },
    ]);
  });

  it('answers malformed requests like a GraphQL server, without crashing', async () => {
    const cases = [
      ['{"query": ', 400, /not valid JSON/],
      [[1, 2], 400, /must be a JSON object/],
      [{ variables: {} }, 400, /no "query"/],
      [{ query: 'query a { workspaceList { id } }', variables: [1] }, 400, /"variables" must be a JSON object/],
      [{ query: 'query a { workspaceList { id } ', operationName: 'a' }, 400, /Syntax Error/],
      [{ query: 'query a { workspaceList { id } }', operationName: 'b' }, 400, /Unknown operation named "b"/],
      [{ query: 'query a { workspaceList { id } } query b { workspaceList { id } }' }, 400, /Must provide operation name/],
    ];
    for (const [body, status, message] of cases) {
      const res = await post(body);
      assert.equal(res.status, status, JSON.stringify(body));
      assert.match(res.json.errors[0].message, message);
    }
    const alive = await emu.gql(docs.listWorkspaces);
    assert.equal(alive.status, 200);
  });

  it('bounds the size and depth of documents: 400 for too many tokens, 422 for too deep', async () => {
    const nested = (levels) => `query q { workspaceList ${'{ id '.repeat(levels)}${'}'.repeat(levels)} }`;
    const cases = [
      // [name, query, status, code, message]
      ['5000 levels', nested(5000), 422, 'GRAPHQL_VALIDATION_FAILED', /nests deeper than 32 levels/],
      ['33 levels', nested(32), 422, 'GRAPHQL_VALIDATION_FAILED', /nests deeper than 32 levels/],
      ['32 levels: validated as usual', nested(31), 422, 'GRAPHQL_VALIDATION_FAILED', /must not have a selection/],
      ['nested list argument', `query q { workspaceList(x: ${'['.repeat(5000)}) { id } }`, 422, 'GRAPHQL_VALIDATION_FAILED', /nests deeper/],
      ['10001 tokens', `query q { workspaceList { ${'id '.repeat(9995)} } }`, 400, 'GRAPHQL_PARSE_FAILED', /more that 10000 tokens/],
    ];
    for (const [name, query, status, code, message] of cases) {
      const res = await post({ query, operationName: 'q' });
      assert.equal(res.status, status, name);
      assert.equal(res.json.errors[0].extensions.code, code, name);
      assert.match(res.json.errors[0].message, message, name);
    }
    assert.equal((await emu.gql(docs.listWorkspaces)).status, 200);
  });

  it('refuses missing and unknown keys with 401 and a JSON body', async () => {
    const none = await post({ query: docs.listWorkspaces, operationName: 'listWorkspaces' }, {});
    assert.equal(none.status, 401);
    assert.equal(none.json.errors[0].extensions.code, 'UNAUTHENTICATED');
    const wrong = await post({ query: docs.listWorkspaces, operationName: 'listWorkspaces' }, { authorization: 'Bearer orx_test_nope' });
    assert.equal(wrong.status, 401);
    assert.equal(wrong.json.errors[0].message, 'invalid API key');
  });

  it('wants POST, and serves nothing else under unknown paths', async () => {
    const get = await emu.request('GET', '/graphql');
    assert.equal(get.status, 405);
    assert.equal(get.headers.allow, 'POST');
    const missing = await emu.request('GET', '/nope');
    assert.equal(missing.status, 404);
  });

  it('refuses bodies over 1 MiB with 413', async () => {
    const res = await post({ query: `query a { workspaceList { id } } # ${'x'.repeat(1 << 20)}` });
    assert.equal(res.status, 413);
  });

  it('keeps the workspaces of others out of reach', async () => {
    const res = await emu.gql(docs.listServices, { ws: 'labs', proj: null });
    assert.equal(res.json.errors[0].message, 'you do not have access to workspace "labs"');
    assert.equal(res.json.errors[0].extensions.code, 'FORBIDDEN');
  });
});

describe('release endpoint', () => {
  const emu = useEmulator();

  it('answers the latest release with a tag the control API sets', async () => {
    let res = await emu.request('GET', '/repos/brimlab/cli/releases/latest', { headers: { 'user-agent': 'orvex-cli/dev' } });
    assert.equal(res.status, 200);
    assert.equal(res.json.tag_name, 'v0.1.52');
    await emu.control('POST', 'release', { tag: 'v0.2.0' });
    res = await emu.request('GET', '/repos/brimlab/cli/releases/latest');
    assert.equal(res.json.tag_name, 'v0.2.0');
    await emu.control('POST', 'release', { tag: 'v0.2.0', notesBytes: 3000000 });
    res = await emu.request('GET', '/repos/brimlab/cli/releases/latest');
    assert.deepEqual([res.json.tag_name, res.json.body.length], ['v0.2.0', 3000000]);
    const refused = await emu.request('POST', '/_emulator/release', { body: { tag: 'v1', notesBytes: -1 } });
    assert.equal(refused.status, 400);
    await emu.control('POST', 'release', { tag: null });
    res = await emu.request('GET', '/repos/brimlab/cli/releases/latest');
    assert.equal(res.status, 404);
    const recorded = await emu.control('GET', 'requests?path=/repos/brimlab/cli/releases/latest');
    assert.equal(recorded[0].headers['user-agent'], 'orvex-cli/dev');
  });
});
