'use strict';
// The code host's latest-release endpoint for the command-line program, with a tag that
// tests set through the seed or the control API.

const RELEASE_PATH = /^\/repos\/([^/]+)\/([^/]+)\/releases\/latest$/;

function handleRelease(state, { method, pathname }) {
  const m = RELEASE_PATH.exec(pathname);
  if (!m) return null;
  if (method !== 'GET' && method !== 'HEAD') {
    return { status: 405, headers: { allow: 'GET', 'content-type': 'application/json' }, body: '{"message":"Method Not Allowed"}' };
  }
  const [, owner, repo] = m;
  if (owner !== 'brimlab' || repo !== 'cli' || state.release.tag === null) {
    return {
      status: 404,
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ message: 'Not Found', documentation_url: 'https://docs.github.com/rest/releases/releases#get-the-latest-release' }),
    };
  }
  const tag = state.release.tag;
  return {
    status: 200,
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      url: `https://api.github.com/repos/${owner}/${repo}/releases/1`,
      html_url: `https://github.com/${owner}/${repo}/releases/tag/${tag}`,
      tag_name: tag,
      name: tag,
      draft: false,
      prerelease: false,
      published_at: state.now(),
      assets: [],
      ...(state.release.notesBytes ? { body: 'n'.repeat(state.release.notesBytes) } : {}),
    }),
  };
}

module.exports = { handleRelease };
