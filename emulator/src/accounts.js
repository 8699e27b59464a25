'use strict';
// Accounts and workspaces: the signed-in user, usage bills, workspaces, members and the
// invite lifecycle (pending -> accepted, declined or revoked).

const {
  platformError,
  notFound,
  forbidden,
  conflict,
  isBlank,
  SLUG_RE,
  quote,
} = require('./util');

const INVITE_ROLES = ['member', 'admin'];

// Plan fee and usage included in it, in cents, by subscription tier.
const PLANS = {
  free: { fee: 0, included: 500 },
  hobby: { fee: 500, included: 500 },
  pro: { fee: 2000, included: 2000 },
  team: { fee: 5000, included: 5000 },
};

function loadUsers(state, seed) {
  for (const u of seed.users || []) {
    const user = {
      id: u.id || state.newId('usr'),
      email: u.email || '',
      username: u.username || '',
      displayName: u.displayName || '',
      avatarUrl: u.avatarUrl || '',
      githubUsername: u.githubUsername || '',
      hasGitHubOAuth: Boolean(u.hasGitHubOAuth),
      hasGitHubApp: Boolean(u.hasGitHubApp),
      subscriptionTier: u.subscriptionTier || '',
      githubScopes: [...(u.githubScopes || [])],
      defaultWorkspace: u.defaultWorkspace || '',
      apiKeys: [...(u.apiKeys || [])],
    };
    state.users.push(user);
    for (const key of user.apiKeys) state.keys.set(key, user.id);
  }
}

function seededUser(state, ref, what) {
  const user = state.userByRef(ref);
  if (!user) throw new Error(`seed: ${what} names unknown user ${quote(ref)}`);
  return user;
}

function loadWorkspace(state, w) {
  const ws = {
    id: w.id || state.newId('ws'),
    name: w.name || w.slug,
    slug: w.slug,
    description: w.description || '',
    createdAt: w.createdAt || state.epoch,
    members: [],
    invites: [],
    billing: w.billing || null,
  };
  if (!SLUG_RE.test(ws.slug || '')) throw new Error(`seed: invalid workspace slug ${quote(w.slug)}`);
  for (const m of w.members || []) {
    const user = seededUser(state, m.user, `a member of workspace ${ws.slug}`);
    ws.members.push({
      id: m.id || state.newId('mem'),
      userId: user.id,
      role: m.role || 'member',
      joinedAt: m.joinedAt || ws.createdAt,
    });
  }
  for (const i of w.invites || []) {
    const inviter = seededUser(state, i.inviter, `an invite of workspace ${ws.slug}`);
    const invitee = state.userByRef(i.user);
    ws.invites.push({
      id: i.id || state.newId('inv'),
      workspaceId: ws.id,
      inviterId: inviter.id,
      inviteeUserId: invitee ? invitee.id : null,
      inviteeRef: i.user,
      role: i.role || 'member',
      status: i.status || 'pending',
      createdAt: i.createdAt || ws.createdAt,
    });
  }
  state.workspaces.push(ws);
  return ws;
}

// ------------------------------------------------------------------ records

function workspaceRecord(state, user, ws) {
  const m = state.membership(ws, user.id);
  const def = state.defaultWorkspaceOf(user);
  return {
    id: ws.id,
    name: ws.name,
    slug: ws.slug,
    isDefault: def !== null && def.id === ws.id,
    role: m ? m.role : '',
    createdAt: ws.createdAt,
  };
}

function inviteRecord(state, inv) {
  const ws = state.workspaces.find((w) => w.id === inv.workspaceId);
  const inviter = state.userById(inv.inviterId);
  const invitee = inv.inviteeUserId ? state.userById(inv.inviteeUserId) : null;
  return {
    id: inv.id,
    workspaceId: ws.id,
    workspaceName: ws.name,
    workspaceSlug: ws.slug,
    inviterDisplayName: inviter ? inviter.displayName || inviter.username : '',
    inviteeDisplayName: invitee ? invitee.displayName || invitee.username : inv.inviteeRef,
    role: inv.role,
    status: inv.status,
    createdAt: inv.createdAt,
  };
}

function addressedTo(inv, user) {
  if (inv.inviteeUserId) return inv.inviteeUserId === user.id;
  const ref = String(inv.inviteeRef).toLowerCase();
  return ref === user.email.toLowerCase() || ref === user.username.toLowerCase();
}

function findInvite(state, id) {
  for (const ws of state.workspaces) {
    const inv = ws.invites.find((i) => i.id === id);
    if (inv) return { ws, inv };
  }
  throw notFound(`invite ${quote(id)} not found`);
}

function requirePending(inv) {
  if (inv.status !== 'pending') {
    throw conflict(`invite ${quote(inv.id)} is already ${inv.status}`);
  }
}

// ------------------------------------------------------------------ usage bill

function periodOf(nowMs) {
  const d = new Date(nowMs);
  const start = Date.UTC(d.getUTCFullYear(), d.getUTCMonth(), 1);
  const end = Date.UTC(d.getUTCFullYear(), d.getUTCMonth() + 1, 1);
  return { start, end };
}

function iso(ms) {
  return new Date(ms).toISOString().replace('.000Z', 'Z');
}

function memoryMiB(text) {
  const m = /^(\d+(?:\.\d+)?)(Mi|Gi)$/.exec(text || '');
  if (!m) return 256;
  return parseFloat(m[1]) * (m[2] === 'Gi' ? 1024 : 1);
}

function lineItem(quantity, unitPrice, unit) {
  return {
    quantity: quantity.toFixed(2),
    unitPrice: unitPrice.toFixed(4),
    unit,
    totalCents: Math.round(quantity * unitPrice * 100),
  };
}

// The bill of the current calendar month: running services are charged for the hours of
// the month so far; the plan of the workspace's owner gives the fee and included usage.
function usageBill(state, ws) {
  const { start, end } = periodOf(state.clock.nowMs());
  const owner = ws.members.find((m) => m.role === 'owner');
  const tier = (owner && state.userById(owner.userId).subscriptionTier) || 'free';
  const plan = PLANS[tier] || PLANS.free;
  const seeded = ws.billing || {};
  const hours = Math.max(0, (state.clock.nowMs() - start) / 3600000);
  const running = state
    .servicesOfWorkspace(ws)
    .filter((s) => ['active', 'running'].includes(s.status.toLowerCase()));
  const gib = running.reduce((sum, s) => sum + memoryMiB(s.memory) / 1024, 0);
  const vcpu = running.reduce((sum, s) => sum + (parseFloat(s.vcpus) || 0), 0);
  const memory = seeded.memory || lineItem(gib * hours, 0.005, 'GiB-hour');
  const cpu = seeded.cpu || lineItem(vcpu * hours, 0.02, 'vCPU-hour');
  const egress = seeded.egress || lineItem(running.length * 0.4 * (hours / 24), 0.05, 'GB');
  const usage = memory.totalCents + cpu.totalCents + egress.totalCents;
  const includedUsageCents = seeded.includedUsageCents ?? plan.included;
  const planFeeCents = seeded.planFeeCents ?? plan.fee;
  return {
    memory,
    cpu,
    egress,
    subtotal: seeded.subtotal ?? (usage / 100).toFixed(2),
    includedUsageCents,
    planFeeCents,
    currentBillCents:
      seeded.currentBillCents ?? planFeeCents + Math.max(0, usage - includedUsageCents),
    periodStart: seeded.periodStart || iso(start),
    periodEnd: seeded.periodEnd || iso(end),
  };
}

// ------------------------------------------------------------------ deletion

// Removes a workspace with everything in it.
function removeWorkspace(state, ws) {
  const projectIds = new Set(state.projectsOf(ws).map((p) => p.id));
  state.services = state.services.filter((s) => !projectIds.has(s.projectId));
  state.templateInstances = state.templateInstances.filter((t) => !projectIds.has(t.projectId));
  state.projects = state.projects.filter((p) => p.workspaceId !== ws.id);
  state.repos = state.repos.filter((r) => r.workspaceId !== ws.id);
  state.zones = state.zones.filter((z) => z.workspaceId !== ws.id);
  for (const key of [...state.chat.keys()]) {
    if (key.startsWith(`${ws.id}/`)) state.chat.delete(key);
  }
  state.workspaces = state.workspaces.filter((w) => w.id !== ws.id);
}

// ------------------------------------------------------------------ resolvers

const resolvers = {
  Query: {
    accountStatus(_, __, { state, user }) {
      const def = state.defaultWorkspaceOf(user);
      return {
        id: user.id,
        email: user.email,
        displayName: user.displayName,
        username: user.username,
        githubUsername: user.githubUsername,
        hasGitHubOAuth: user.hasGitHubOAuth,
        hasGitHubApp: user.hasGitHubApp,
        defaultWorkspace: def ? def.slug : '',
        subscriptionTier: user.subscriptionTier,
        githubScopes: user.githubScopes,
      };
    },

    usageBillBreakdown(_, { workspaceSlug }, { state, user }) {
      return usageBill(state, state.workspaceForUser(user, workspaceSlug));
    },

    workspaceList(_, __, { state, user }) {
      return state.workspacesOf(user).map((ws) => workspaceRecord(state, user, ws));
    },

    workspaceListMembers(_, { workspaceSlug }, { state, user }) {
      const ws = state.workspaceForUser(user, workspaceSlug, { required: true });
      return ws.members.map((m) => {
        const u = state.userById(m.userId) || {};
        return {
          id: m.id,
          userId: m.userId,
          email: u.email || '',
          username: u.username || '',
          displayName: u.displayName || '',
          avatarUrl: u.avatarUrl || '',
          role: m.role,
          joinedAt: m.joinedAt,
        };
      });
    },

    workspaceListMyInvites(_, __, { state, user }) {
      const out = [];
      for (const ws of state.workspaces) {
        for (const inv of ws.invites) {
          if (inv.status === 'pending' && addressedTo(inv, user)) out.push(inviteRecord(state, inv));
        }
      }
      return out;
    },

    workspaceListInvites(_, { workspaceSlug }, { state, user }) {
      const ws = state.workspaceForUser(user, workspaceSlug, { required: true });
      return ws.invites.map((inv) => inviteRecord(state, inv));
    },
  },

  Mutation: {
    workspaceCreate(_, { name, slug, description }, { state, user }) {
      if (isBlank(String(name).trim())) throw platformError('workspace name is required');
      if (!SLUG_RE.test(slug)) {
        throw platformError(
          `invalid workspace slug ${quote(slug)}: use up to 40 lower-case letters, digits and single hyphens`,
        );
      }
      if (state.workspaces.some((w) => w.slug === slug)) {
        throw conflict(`workspace slug ${quote(slug)} is already taken`);
      }
      const now = state.now();
      const ws = {
        id: state.newId('ws'),
        name,
        slug,
        description: description || '',
        createdAt: now,
        members: [{ id: state.newId('mem'), userId: user.id, role: 'owner', joinedAt: now }],
        invites: [],
        billing: null,
      };
      state.workspaces.push(ws);
      // Every new workspace starts with a default project for services that name none.
      state.projects.push({
        id: state.newId('prj'),
        workspaceId: ws.id,
        name: 'Default',
        slug: 'default',
        isDefault: true,
        createdAt: now,
        updatedAt: now,
      });
      if (isBlank(user.defaultWorkspace)) user.defaultWorkspace = slug;
      return workspaceRecord(state, user, ws);
    },

    workspaceDelete(_, { id }, { state, user }) {
      const ws = state.workspaceByIdForUser(user, id);
      state.requireRole(ws, user, ['owner'], 'delete it');
      const def = state.defaultWorkspaceOf(user);
      if (def && def.id === ws.id && user.defaultWorkspace === ws.slug) {
        throw forbidden(
          `workspace ${quote(ws.slug)} is your default workspace and cannot be deleted`,
        );
      }
      removeWorkspace(state, ws);
      return true;
    },

    workspaceInvite(_, { workspaceId, user: who, role }, { state, user }) {
      const ws = state.workspaceByIdForUser(user, workspaceId);
      state.requireRole(ws, user, ['owner', 'admin'], 'invite people');
      const r = isBlank(role) ? 'member' : role;
      if (!INVITE_ROLES.includes(r)) {
        throw platformError(`invalid role ${quote(r)}: use ${INVITE_ROLES.join(' or ')}`);
      }
      const ref = String(who).trim();
      if (ref === '') throw platformError('the user to invite is required (e-mail address or user name)');
      const invitee = state.userByRef(ref);
      if (!invitee && !ref.includes('@')) {
        throw notFound(`user ${quote(ref)} not found: invite by e-mail address instead`);
      }
      if (invitee && state.membership(ws, invitee.id)) {
        throw conflict(`${ref} is already a member of workspace ${quote(ws.slug)}`);
      }
      const lower = ref.toLowerCase();
      const dup = ws.invites.find(
        (i) =>
          i.status === 'pending' &&
          ((invitee && i.inviteeUserId === invitee.id) || String(i.inviteeRef).toLowerCase() === lower),
      );
      if (dup) throw conflict(`${ref} already has a pending invite to workspace ${quote(ws.slug)}`);
      const inv = {
        id: state.newId('inv'),
        workspaceId: ws.id,
        inviterId: user.id,
        inviteeUserId: invitee ? invitee.id : null,
        inviteeRef: ref,
        role: r,
        status: 'pending',
        createdAt: state.now(),
      };
      ws.invites.push(inv);
      return inviteRecord(state, inv);
    },

    workspaceRemoveMember(_, { workspaceId, userId }, { state, user }) {
      const ws = state.workspaceByIdForUser(user, workspaceId);
      const target = state.membership(ws, userId);
      if (!target) throw notFound(`user ${quote(userId)} is not a member of workspace ${quote(ws.slug)}`);
      if (userId !== user.id) state.requireRole(ws, user, ['owner', 'admin'], 'remove members');
      const actor = state.membership(ws, user.id);
      if (target.role === 'owner' && actor.role !== 'owner') {
        throw forbidden('only an owner can remove an owner');
      }
      if (target.role === 'owner' && ws.members.filter((m) => m.role === 'owner').length === 1) {
        throw forbidden(`cannot remove the last owner of workspace ${quote(ws.slug)}`);
      }
      ws.members = ws.members.filter((m) => m.userId !== userId);
      return true;
    },

    workspaceAcceptInvite(_, { inviteId }, { state, user }) {
      const { ws, inv } = findInvite(state, inviteId);
      if (!addressedTo(inv, user)) throw forbidden(`invite ${quote(inviteId)} is not addressed to you`);
      requirePending(inv);
      inv.status = 'accepted';
      inv.inviteeUserId = user.id;
      if (!state.membership(ws, user.id)) {
        ws.members.push({ id: state.newId('mem'), userId: user.id, role: inv.role, joinedAt: state.now() });
      }
      return true;
    },

    workspaceDeclineInvite(_, { inviteId }, { state, user }) {
      const { inv } = findInvite(state, inviteId);
      if (!addressedTo(inv, user)) throw forbidden(`invite ${quote(inviteId)} is not addressed to you`);
      requirePending(inv);
      inv.status = 'declined';
      return true;
    },

    workspaceRevokeInvite(_, { inviteId }, { state, user }) {
      const { ws, inv } = findInvite(state, inviteId);
      if (!state.membership(ws, user.id)) throw notFound(`invite ${quote(inviteId)} not found`);
      state.requireRole(ws, user, ['owner', 'admin'], 'revoke invites');
      requirePending(inv);
      inv.status = 'revoked';
      return true;
    },
  },
};

module.exports = { loadUsers, loadWorkspace, resolvers, memoryMiB };
