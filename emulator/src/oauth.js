'use strict';
// The OAuth server: dynamic client registration (public clients, no secret), the
// authorization page and the token endpoint with PKCE S256. Authorization codes are single
// use and expire after ten minutes; issued access tokens are bearer keys of the approving
// user on the GraphQL endpoint.
//
// Modes of the authorization page (seed "oauth.mode", control API, or auto=1 in the query):
//   page     an HTML page with Approve and Deny buttons (the default);
//   approve  redirects to the client at once with a code;
//   deny     redirects to the client at once with error=access_denied.

const crypto = require('node:crypto');

const CODE_LIFETIME_MS = 10 * 60 * 1000;
const TOKEN_LIFETIME_S = 30 * 24 * 3600;

function oauthJSON(status, body) {
  return {
    status,
    headers: { 'content-type': 'application/json', 'cache-control': 'no-store' },
    body: JSON.stringify(body),
  };
}

function oauthError(status, error, description) {
  return oauthJSON(status, { error, error_description: description });
}

function escapeHTML(text) {
  return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
}

function page(status, title, inner) {
  return {
    status,
    headers: { 'content-type': 'text/html; charset=utf-8' },
    body: `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Orvex — ${escapeHTML(title)}</title>
<style>body{font-family:system-ui,sans-serif;background:#0a0a0a;color:#e0e0e0;display:flex;justify-content:center;align-items:center;min-height:100vh;margin:0}
main{max-width:420px;padding:48px;text-align:center}button{font-size:16px;padding:10px 24px;margin:8px;border-radius:6px;border:0;cursor:pointer}
#approve{background:#06B6D4;color:#0a0a0a}#deny{background:#333;color:#e0e0e0}</style></head>
<body><main><h1>${escapeHTML(title)}</h1>${inner}</main></body></html>
`,
  };
}

function redirect(uri, params) {
  const url = new URL(uri);
  for (const [k, v] of Object.entries(params)) if (v !== undefined && v !== null) url.searchParams.set(k, v);
  return { status: 302, headers: { location: url.toString(), 'cache-control': 'no-store' }, body: '' };
}

function isRedirectURI(text) {
  try {
    const u = new URL(text);
    return (u.protocol === 'http:' || u.protocol === 'https:') && !u.hash;
  } catch {
    return false;
  }
}

function register(state, body) {
  if (!body || typeof body !== 'object' || Array.isArray(body)) {
    return oauthError(400, 'invalid_client_metadata', 'the registration request must be a JSON object');
  }
  const uris = body.redirect_uris;
  if (!Array.isArray(uris) || uris.length === 0) {
    return oauthError(400, 'invalid_redirect_uri', 'redirect_uris must list at least one address');
  }
  if (!uris.every((u) => typeof u === 'string' && isRedirectURI(u))) {
    return oauthError(400, 'invalid_redirect_uri', 'every redirect URI must be an absolute http or https address');
  }
  const clientId = state.newToken('orvex_client_', 24);
  const client = {
    client_id: clientId,
    client_name: typeof body.client_name === 'string' ? body.client_name : '',
    redirect_uris: [...uris],
    client_id_issued_at: Math.floor(state.clock.nowMs() / 1000),
    token_endpoint_auth_method: 'none',
    grant_types: ['authorization_code'],
    response_types: ['code'],
  };
  state.oauth.clients.set(clientId, client);
  return oauthJSON(201, client);
}

// Checks an authorization request. Problems with the client or its redirect address are
// shown as a page (never redirected to an unverified address); the others are sent back to
// the client as OAuth errors.
function checkAuthorization(state, q) {
  const client = state.oauth.clients.get(q.client_id || '');
  if (!client) return { fail: page(400, 'Unknown application', '<p>This login link names an application that is not registered.</p>') };
  if (!client.redirect_uris.includes(q.redirect_uri || '')) {
    return { fail: page(400, 'Invalid redirect address', '<p>The redirect address of this login link is not registered for the application.</p>') };
  }
  const back = (error, description) => ({ fail: redirect(q.redirect_uri, { error, error_description: description, state: q.state }) });
  if (q.response_type !== 'code') return back('unsupported_response_type', 'response_type must be code');
  if (!q.code_challenge) return back('invalid_request', 'code_challenge is required (PKCE)');
  if (q.code_challenge_method !== 'S256') return back('invalid_request', 'code_challenge_method must be S256');
  if (!/^[A-Za-z0-9_-]{43}$/.test(q.code_challenge)) return back('invalid_request', 'code_challenge must be a base64url SHA-256 digest');
  return { client };
}

function approvingUser(state) {
  return (state.oauth.user && state.userByRef(state.oauth.user)) || state.users[0] || null;
}

function grant(state, q) {
  const user = approvingUser(state);
  if (!user) return redirect(q.redirect_uri, { error: 'server_error', error_description: 'no user can approve', state: q.state });
  const code = state.newToken('orvex_code_', 32);
  state.oauth.codes.set(code, {
    clientId: q.client_id,
    redirectUri: q.redirect_uri,
    challenge: q.code_challenge,
    userId: user.id,
    expires: state.clock.nowMs() + CODE_LIFETIME_MS,
    used: false,
  });
  return redirect(q.redirect_uri, { code, state: q.state });
}

const FIELDS = ['client_id', 'redirect_uri', 'response_type', 'code_challenge', 'code_challenge_method', 'state'];

function authorize(state, q) {
  const { fail } = checkAuthorization(state, q);
  if (fail) return fail;
  const mode = q.auto === '1' ? 'approve' : state.oauth.mode;
  if (mode === 'approve') return grant(state, q);
  if (mode === 'deny') return redirect(q.redirect_uri, { error: 'access_denied', error_description: 'the user denied access', state: q.state });
  const client = state.oauth.clients.get(q.client_id);
  const user = approvingUser(state);
  const hidden = FIELDS.map((f) => `<input type="hidden" name="${f}" value="${escapeHTML(q[f] || '')}">`).join('');
  return page(
    200,
    'Authorize access',
    `<p><strong>${escapeHTML(client.client_name || 'An application')}</strong> wants to access your Orvex account${user ? ` <strong>${escapeHTML(user.email)}</strong>` : ''}.</p>
<form method="post" action="/oauth/authorize">${hidden}
<button id="approve" type="submit" name="decision" value="approve">Approve</button>
<button id="deny" type="submit" name="decision" value="deny">Deny</button></form>`,
  );
}

function decide(state, form) {
  const { fail } = checkAuthorization(state, form);
  if (fail) return fail;
  if (form.decision === 'approve') return grant(state, form);
  return redirect(form.redirect_uri, { error: 'access_denied', error_description: 'the user denied access', state: form.state });
}

function base64url(buffer) {
  return buffer.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function token(state, form) {
  if (form.grant_type !== 'authorization_code') {
    return oauthError(400, 'unsupported_grant_type', 'grant_type must be authorization_code');
  }
  const client = state.oauth.clients.get(form.client_id || '');
  if (!client) return oauthError(401, 'invalid_client', 'unknown client_id');
  const code = state.oauth.codes.get(form.code || '');
  if (!code || code.used || code.expires < state.clock.nowMs()) {
    return oauthError(400, 'invalid_grant', 'the authorization code is invalid, expired or already used');
  }
  // A code is spent by the first attempt to redeem it, whether that attempt succeeds or not.
  code.used = true;
  if (code.clientId !== form.client_id) return oauthError(400, 'invalid_grant', 'the authorization code was issued to another client');
  if (code.redirectUri !== form.redirect_uri) return oauthError(400, 'invalid_grant', 'redirect_uri does not match the authorization request');
  if (typeof form.code_verifier !== 'string' || !/^[A-Za-z0-9._~-]{43,128}$/.test(form.code_verifier)) {
    return oauthError(400, 'invalid_grant', 'code_verifier is missing or malformed');
  }
  const digest = base64url(crypto.createHash('sha256').update(form.code_verifier).digest());
  if (digest !== code.challenge) return oauthError(400, 'invalid_grant', 'PKCE verification failed: code_verifier does not match code_challenge');
  const accessToken = state.newToken('orx_live_oat_', 40);
  state.keys.set(accessToken, code.userId);
  return oauthJSON(200, { access_token: accessToken, token_type: 'Bearer', expires_in: TOKEN_LIFETIME_S, scope: 'api' });
}

// Parses a form body (or a JSON body, which some clients send).
function formOf(raw, contentType) {
  if (/application\/json/i.test(contentType || '')) {
    try {
      const obj = JSON.parse(raw);
      return obj && typeof obj === 'object' ? Object.fromEntries(Object.entries(obj).map(([k, v]) => [k, String(v)])) : {};
    } catch {
      return {};
    }
  }
  return Object.fromEntries(new URLSearchParams(raw));
}

// Answers a request under /oauth/, or returns null when the path is not an OAuth one.
function handleOAuth(state, { method, pathname, searchParams, raw, json, headers }) {
  const methodNotAllowed = (allow) => ({ status: 405, headers: { allow, 'content-type': 'text/plain' }, body: 'method not allowed\n' });
  switch (pathname) {
    case '/oauth/register':
      if (method !== 'POST') return methodNotAllowed('POST');
      return register(state, json);
    case '/oauth/authorize':
      if (method === 'GET') return authorize(state, Object.fromEntries(searchParams));
      if (method === 'POST') return decide(state, formOf(raw, headers['content-type']));
      return methodNotAllowed('GET, POST');
    case '/oauth/token':
      if (method !== 'POST') return methodNotAllowed('POST');
      return token(state, formOf(raw, headers['content-type']));
    default:
      return null;
  }
}

module.exports = { handleOAuth, base64url };
