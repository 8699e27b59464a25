'use strict';
// Workspace chat: one channel per workspace and one per project. Messages carry a sequence
// number per channel; reads page forward from a cursor (the last sequence number seen).

const { platformError, notFound, isBlank, quote } = require('./util');
const { seconds } = require('./logs');

const DEFAULT_LIMIT = 50;
const MAX_LIMIT = 100;
const MAX_CONTENT = 4000;

function channelOf(state, ws, channel) {
  if (isBlank(channel)) return { key: `${ws.id}/`, name: '' };
  const project = state.projectsOf(ws).find((p) => p.slug === channel);
  if (!project) {
    throw notFound(`channel ${quote(channel)} not found: use a project slug of workspace ${quote(ws.slug)}`);
  }
  return { key: `${ws.id}/${project.id}`, name: project.slug };
}

function post(state, ws, channel, sender, content, metadata, createdAt) {
  const ch = channelOf(state, ws, channel);
  if (!state.chat.has(ch.key)) state.chat.set(ch.key, { seq: 0, messages: [] });
  const box = state.chat.get(ch.key);
  box.seq += 1;
  const msg = {
    seq: box.seq,
    messageId: state.newId('msg'),
    senderId: sender.id,
    senderName: sender.displayName || sender.username,
    channel: ch.name,
    content,
    metadata,
    createdAt,
  };
  box.messages.push(msg);
  return msg;
}

function loadChat(state, ws, list) {
  const now = state.clock.nowMs();
  for (const m of list || []) {
    const sender = state.userByRef(m.sender);
    if (!sender) throw new Error(`seed: chat message from unknown user ${quote(m.sender)}`);
    const createdAt = m.createdAt || new Date(now - seconds(m.ago ?? 0) * 1000).toISOString().replace('.000Z', 'Z');
    const metadata = typeof m.metadata === 'string' ? m.metadata : JSON.stringify(m.metadata || {});
    post(state, ws, m.channel, sender, m.content, metadata, createdAt);
  }
}

const resolvers = {
  Query: {
    chatRead(_, { workspaceSlug, channel, cursor, limit }, { state, user }) {
      const ws = state.workspaceForUser(user, workspaceSlug, { required: true });
      const ch = channelOf(state, ws, channel);
      const after = cursor ?? 0;
      if (after < 0) throw platformError(`invalid cursor ${after}: must not be negative`);
      let max = limit ?? DEFAULT_LIMIT;
      if (max < 1) throw platformError(`invalid limit ${max}: use 1 to ${MAX_LIMIT}`);
      max = Math.min(max, MAX_LIMIT);
      const box = state.chat.get(ch.key) || { messages: [] };
      const newer = box.messages.filter((m) => m.seq > after);
      const page = newer.slice(0, max);
      return {
        messages: page.map((m) => ({ ...m })),
        nextCursor: page.length ? page[page.length - 1].seq : after,
        hasMore: newer.length > page.length,
      };
    },
  },
  Mutation: {
    chatSend(_, { workspaceSlug, channel, content }, { state, user, request }) {
      const ws = state.workspaceForUser(user, workspaceSlug, { required: true });
      if (content.trim() === '') throw platformError('message content is required');
      if (content.length > MAX_CONTENT) {
        throw platformError(`message too long: ${content.length} characters, at most ${MAX_CONTENT}`);
      }
      const client = request && request.headers['x-orvex-client'];
      const metadata = JSON.stringify(client ? { client } : {});
      const msg = post(state, ws, channel, user, content, metadata, state.now());
      return { seq: msg.seq, messageId: msg.messageId };
    },
  },
};

module.exports = { loadChat, resolvers };
