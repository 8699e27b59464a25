'use strict';
// The OAuth server: registration, the authorization page and its modes, and a token
// endpoint that checks client, redirect address, single-use code and the PKCE verifier.

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const docs = require('../testing/documents');
const { useEmulator } = require('../testing/harness');
const { base64url } = require('../src/oauth');

const REDIRECT = 'http://127.0.0.1:49152/callback';

describe('OAuth', () => {
  const emu = useEmulator();

  const form = (fields) => ({
    body: new URLSearchParams(fields).toString(),
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
  });

  async function register() {
    const res = await emu.request('POST', '/oauth/register', { body: { client_name: 'orvex-cli', redirect_uris: [REDIRECT] } });
    assert.equal(res.status, 201);
    return res.json.client_id;
  }

  function pkce() {
    const verifier = base64url(crypto.randomBytes(32));
    const challenge = base64url(crypto.createHash('sha256').update(verifier).digest());
    return { verifier, challenge };
  }

  function authorizeURL(clientId, challenge, extra = {}) {
    const q = new URLSearchParams({
      client_id: clientId,
      code_challenge: challenge,
      code_challenge_method: 'S256',
      redirect_uri: REDIRECT,
      response_type: 'code',
      state: 'st4te',
      ...extra,
    });
    return `/oauth/authorize?${q}`;
  }

  // Runs the flow up to the redirect in automatic mode and returns the code.
  async function codeFor(clientId, challenge) {
    await emu.control('POST', 'oauth', { mode: 'approve' });
    const res = await emu.request('GET', authorizeURL(clientId, challenge));
    assert.equal(res.status, 302);
    const back = new URL(res.headers.location);
    assert.equal(`${back.origin}${back.pathname}`, REDIRECT);
    assert.equal(back.searchParams.get('state'), 'st4te');
    return back.searchParams.get('code');
  }

  const exchange = (fields) => emu.request('POST', '/oauth/token', form({ grant_type: 'authorization_code', redirect_uri: REDIRECT, ...fields }));

  it('issues a token for the right verifier, and the token works as a bearer key', async () => {
    const clientId = await register();
    const { verifier, challenge } = pkce();
    const code = await codeFor(clientId, challenge);
    const res = await exchange({ client_id: clientId, code, code_verifier: verifier });
    assert.equal(res.status, 200, res.text);
    assert.equal(res.json.token_type, 'Bearer');
    const me = await emu.data(docs.getAccountStatus, undefined, { key: res.json.access_token });
    assert.equal(me.accountStatus.username, 'demo');
  });

  it('refuses a wrong verifier, a reused code, another client and another redirect address', async () => {
    const clientId = await register();
    const other = await register();
    const { verifier, challenge } = pkce();
    const wrong = await exchange({ client_id: clientId, code: await codeFor(clientId, challenge), code_verifier: pkce().verifier });
    assert.deepEqual([wrong.status, wrong.json.error], [400, 'invalid_grant']);
    assert.match(wrong.json.error_description, /PKCE verification failed/);
    assert.equal(wrong.json.access_token, undefined);

    const code = await codeFor(clientId, challenge);
    assert.equal((await exchange({ client_id: clientId, code, code_verifier: verifier })).status, 200);
    const again = await exchange({ client_id: clientId, code, code_verifier: verifier });
    assert.deepEqual([again.status, again.json.error], [400, 'invalid_grant']);

    const stolen = await exchange({ client_id: other, code: await codeFor(clientId, challenge), code_verifier: verifier });
    assert.match(stolen.json.error_description, /another client/);
    const moved = await exchange({ client_id: clientId, code: await codeFor(clientId, challenge), code_verifier: verifier, redirect_uri: 'http://127.0.0.1:1/callback' });
    assert.match(moved.json.error_description, /redirect_uri does not match/);
    const unknown = await exchange({ client_id: 'nobody', code: 'x', code_verifier: verifier });
    assert.deepEqual([unknown.status, unknown.json.error], [401, 'invalid_client']);
    const grant = await exchange({ grant_type: 'password', client_id: clientId });
    assert.equal(grant.json.error, 'unsupported_grant_type');
  });

  it('shows a page with an Approve button whose form grants a code', async () => {
    const clientId = await register();
    const { challenge } = pkce();
    const page = await emu.request('GET', authorizeURL(clientId, challenge));
    assert.equal(page.status, 200);
    assert.match(page.headers['content-type'], /text\/html/);
    assert.match(page.text, /<button id="approve"[^>]*>Approve<\/button>/);
    const fields = Object.fromEntries([...page.text.matchAll(/name="(\w+)" value="([^"]*)"/g)].map((m) => [m[1], m[2]]));
    const res = await emu.request('POST', '/oauth/authorize', form({ ...fields, decision: 'approve' }));
    assert.equal(res.status, 302);
    assert.ok(new URL(res.headers.location).searchParams.get('code'));
    const denied = await emu.request('POST', '/oauth/authorize', form({ ...fields, decision: 'deny' }));
    assert.equal(new URL(denied.headers.location).searchParams.get('error'), 'access_denied');
  });

  it('redirects at once with auto=1, or with an error in deny mode', async () => {
    const clientId = await register();
    const { challenge } = pkce();
    const auto = await emu.request('GET', authorizeURL(clientId, challenge, { auto: '1' }));
    assert.ok(new URL(auto.headers.location).searchParams.get('code'));
    await emu.control('POST', 'oauth', { mode: 'deny' });
    const denied = new URL((await emu.request('GET', authorizeURL(clientId, challenge))).headers.location);
    assert.deepEqual([denied.searchParams.get('error'), denied.searchParams.get('state')], ['access_denied', 'st4te']);
  });

  it('never redirects to an unregistered address, and checks the PKCE request', async () => {
    const clientId = await register();
    const { challenge } = pkce();
    const foreign = await emu.request('GET', authorizeURL(clientId, challenge, { redirect_uri: 'https://evil.example/cb' }));
    assert.equal(foreign.status, 400);
    assert.equal(foreign.headers.location, undefined);
    const plain = await emu.request('GET', authorizeURL(clientId, challenge, { code_challenge_method: 'plain' }));
    assert.equal(new URL(plain.headers.location).searchParams.get('error'), 'invalid_request');
    const bad = await emu.request('POST', '/oauth/register', { body: { redirect_uris: [] } });
    assert.deepEqual([bad.status, bad.json.error], [400, 'invalid_redirect_uri']);
  });
});
