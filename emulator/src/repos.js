'use strict';
// Git repositories: managed ones on the platform's git server, and GitHub repositories the
// platform creates for users who connected GitHub OAuth. Remote URLs carry a push token;
// every token request issues a new one.

const { platformError, notFound, forbidden, conflict, isBlank, quote } = require('./util');

const GIT_HOST = 'git.orvex.cloud';
const TOKEN_HOURS = { orvex: 24, github: 1 };
const REPO_NAME_RE = /^[A-Za-z0-9][A-Za-z0-9._-]{0,99}$/;

function loadRepo(state, ws, r) {
  const owner = ws.members.find((m) => m.role === 'owner');
  const user = owner ? state.userById(owner.userId) : null;
  state.repos.push({
    id: r.id || state.newId('repo'),
    workspaceId: ws.id,
    name: r.name,
    host: r.host || 'orvex',
    description: r.description || '',
    owner: r.owner || (user && user.githubUsername) || ws.slug,
    createdAt: r.createdAt || ws.createdAt,
  });
}

function remoteFor(state, ws, repo) {
  const hours = TOKEN_HOURS[repo.host];
  const expiresAt = state.clock.iso(hours * 3600 * 1000);
  if (repo.host === 'github') {
    const token = state.newToken('ghs_', 36);
    return { gitRemote: `https://x-access-token:${token}@github.com/${repo.owner}/${repo.name}.git`, expiresAt };
  }
  const token = state.newToken('orxgit_', 40);
  return { gitRemote: `https://orvex:${token}@${GIT_HOST}/${ws.slug}/${repo.name}.git`, expiresAt };
}

function checkHost(host) {
  const h = isBlank(host) ? 'orvex' : host;
  if (h !== 'orvex' && h !== 'github') throw platformError(`unsupported git host ${quote(h)}: use orvex or github`);
  return h;
}

const resolvers = {
  Mutation: {
    repoCreate(_, { input }, { state, user }) {
      const host = checkHost(input.host);
      if (!REPO_NAME_RE.test(input.name)) {
        throw platformError(`invalid repository name ${quote(input.name)}: use letters, digits, dots, hyphens and underscores`);
      }
      const ws = state.workspaceForUser(user, input.workspaceSlug);
      if (!isBlank(input.project)) state.projectBySlug(ws, input.project);
      if (host === 'github' && !user.hasGitHubOAuth) {
        throw forbidden('GitHub OAuth is not connected: connect GitHub in the web app to let Orvex create GitHub repositories');
      }
      const owner = host === 'github' ? user.githubUsername : ws.slug;
      if (state.repos.some((r) => r.workspaceId === ws.id && r.host === host && r.name === input.name)) {
        throw conflict(
          host === 'github'
            ? `GitHub repository ${owner}/${input.name} already exists`
            : `repository ${quote(input.name)} already exists in workspace ${quote(ws.slug)}`,
        );
      }
      const repo = {
        id: state.newId('repo'),
        workspaceId: ws.id,
        name: input.name,
        host,
        description: input.description || '',
        owner,
        createdAt: state.now(),
      };
      state.repos.push(repo);
      const { gitRemote, expiresAt } = remoteFor(state, ws, repo);
      const message =
        host === 'github'
          ? `GitHub repository ${owner}/${repo.name} created. Push your code, then deploy with --host github --repo ${owner}/${repo.name}.`
          : `Repository ${repo.name} created. The push token expires in ${TOKEN_HOURS.orvex} hours; get a new one with repoGetToken.`;
      return { name: repo.name, gitRemote, expiresAt, message };
    },

    repoGetToken(_, { input }, { state, user }) {
      const host = checkHost(input.host);
      const ws = state.workspaceForUser(user, input.workspaceSlug);
      const repo = state.repos.find((r) => r.workspaceId === ws.id && r.host === host && r.name === input.name);
      if (!repo) throw notFound(`repository ${quote(input.name)} not found in workspace ${quote(ws.slug)}`);
      if (host === 'github') {
        throw platformError('push tokens are issued for Orvex-managed repositories only: push to GitHub with your own credentials');
      }
      return remoteFor(state, ws, repo);
    },
  },
};

module.exports = { loadRepo, resolvers };
