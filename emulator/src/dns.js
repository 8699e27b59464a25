'use strict';
// DNS zones delegated to the platform, their records, and custom domains of services.
// A zone is usable once it is active. The platform keeps some records itself (the name
// servers of the zone, the record that points a custom domain at its service); those are
// "managed" and cannot be deleted by hand.

const net = require('node:net');
const { platformError, notFound, forbidden, conflict, isBlank, quote } = require('./util');
const { APP_DOMAIN } = require('./services');

const NAME_SERVERS = ['ns1.orvex.cloud', 'ns2.orvex.cloud'];
const RECORD_TYPES = ['A', 'AAAA', 'CNAME', 'MX', 'TXT', 'CAA'];
const INGRESS_IPV4 = '203.0.113.10';
const DEFAULT_TTL = 300;
const HOST_RE = /^(?=.{1,253}$)([a-z0-9_]([a-z0-9_-]{0,61}[a-z0-9_])?)(\.[a-z0-9_]([a-z0-9_-]{0,61}[a-z0-9_])?)*$/;
const LABELS_RE = /^(\*\.)?[a-z0-9_]([a-z0-9_-]{0,61}[a-z0-9_])?(\.[a-z0-9_]([a-z0-9_-]{0,61}[a-z0-9_])?)*$/;

function normaliseDomain(text) {
  return String(text).trim().toLowerCase().replace(/\.$/, '');
}

function record(state, z, r, createdAt) {
  return {
    id: r.id || state.newId('rec'),
    name: r.name || '@',
    type: r.type,
    content: r.content,
    ttl: r.ttl ?? DEFAULT_TTL,
    managed: Boolean(r.managed),
    serviceId: r.serviceId || null,
    createdAt: r.createdAt || createdAt,
  };
}

function managedNameServers(state, z) {
  return NAME_SERVERS.map((ns) => record(state, z, { name: '@', type: 'NS', content: ns, ttl: 3600, managed: true }, z.createdAt));
}

function loadZone(state, ws, s) {
  const z = {
    id: s.id || state.newId('zone'),
    workspaceId: ws.id,
    zone: normaliseDomain(s.zone),
    status: s.status || 'active',
    error: s.error || '',
    createdAt: s.createdAt || ws.createdAt,
    records: [],
  };
  if (s.managedRecords !== false) z.records.push(...managedNameServers(state, z));
  for (const r of s.records || []) z.records.push(record(state, z, r, z.createdAt));
  state.zones.push(z);
}

function zoneRecord(z) {
  return { id: z.id, zone: z.zone, status: z.status, error: z.error, createdAt: z.createdAt };
}

function recordRecord(r) {
  return { id: r.id, name: r.name, type: r.type, content: r.content, ttl: r.ttl, managed: r.managed, createdAt: r.createdAt };
}

function findZone(state, ws, name) {
  const zone = normaliseDomain(name);
  const z = state.zones.find((x) => x.workspaceId === ws.id && x.zone === zone);
  if (!z) throw notFound(`DNS zone ${quote(name)} not found in workspace ${quote(ws.slug)}`);
  return z;
}

function requireActive(z) {
  if (z.status !== 'active') {
    throw platformError(
      `DNS zone ${quote(z.zone)} is not active (status: ${z.status}): finish the delegation on the DNS page first`,
      'FAILED_PRECONDITION',
    );
  }
}

// The record name relative to the zone: "@" for the apex.
function relativeName(z, name) {
  const n = normaliseDomain(name);
  if (n === '@' || n === z.zone) return '@';
  const rel = n.endsWith(`.${z.zone}`) ? n.slice(0, -(z.zone.length + 1)) : n;
  if (!LABELS_RE.test(rel)) throw platformError(`invalid record name ${quote(name)}`);
  return rel;
}

function checkContent(type, content, name) {
  const fail = (hint) => {
    throw platformError(`invalid ${type} record content ${quote(content)}: ${hint}`);
  };
  switch (type) {
    case 'A':
      if (!net.isIPv4(content)) fail('use an IPv4 address');
      return content;
    case 'AAAA':
      if (!net.isIPv6(content)) fail('use an IPv6 address');
      return content;
    case 'CNAME': {
      if (name === '@') throw platformError('a CNAME record cannot be placed at the zone apex');
      const host = normaliseDomain(content);
      if (!HOST_RE.test(host)) fail('use a host name');
      return host;
    }
    case 'MX': {
      const m = /^(\d{1,5})\s+(\S+)$/.exec(content.trim());
      if (!m || Number(m[1]) > 65535 || !HOST_RE.test(normaliseDomain(m[2]))) fail('use "<priority> <mail server>", such as "10 mail.example.com"');
      return `${Number(m[1])} ${normaliseDomain(m[2])}`;
    }
    case 'TXT':
      if (content.length === 0 || content.length > 2048) fail('use 1 to 2048 characters');
      return content;
    default: {
      const m = /^(\d{1,3})\s+(issue|issuewild|iodef)\s+(.+)$/.exec(content.trim());
      if (!m || Number(m[1]) > 255) fail('use "<flags> <tag> <value>", such as "0 issue \\"letsencrypt.org\\""');
      return content.trim();
    }
  }
}

// The active zone of the workspace that holds a domain (the most specific one).
function zoneForDomain(state, ws, domain) {
  const candidates = state.zones
    .filter((z) => z.workspaceId === ws.id && (domain === z.zone || domain.endsWith(`.${z.zone}`)))
    .sort((a, b) => b.zone.length - a.zone.length);
  if (candidates.length === 0) {
    throw platformError(
      `domain ${quote(domain)} is not inside any DNS zone of workspace ${quote(ws.slug)}: delegate the zone on the DNS page first`,
      'FAILED_PRECONDITION',
    );
  }
  const active = candidates.find((z) => z.status === 'active');
  if (!active) requireActive(candidates[0]);
  return active;
}

function detachDomain(state, svc) {
  for (const z of state.zones) z.records = z.records.filter((r) => r.serviceId !== svc.id);
  svc.customDomain = '';
  svc.customDomainStatus = '';
}

const resolvers = {
  Query: {
    dnsListZones(_, { workspaceSlug }, { state, user }) {
      const ws = state.workspaceForUser(user, workspaceSlug);
      return state.zones.filter((z) => z.workspaceId === ws.id).map(zoneRecord);
    },
    dnsListRecords(_, { zone, workspaceSlug }, { state, user }) {
      const ws = state.workspaceForUser(user, workspaceSlug);
      return findZone(state, ws, zone).records.map(recordRecord);
    },
  },
  Mutation: {
    dnsAddRecord(_, args, { state, user }) {
      const ws = state.workspaceForUser(user, args.workspaceSlug);
      const z = findZone(state, ws, args.zone);
      requireActive(z);
      const type = String(args.type).toUpperCase();
      if (!RECORD_TYPES.includes(type)) {
        throw platformError(`unsupported record type ${quote(args.type)}: use A, AAAA, CNAME, MX, TXT or CAA`);
      }
      const name = relativeName(z, args.name);
      const content = checkContent(type, args.content, name);
      const ttl = args.ttl ?? DEFAULT_TTL;
      if (ttl < 60 || ttl > 86400) throw platformError(`invalid ttl ${ttl}: use 60 to 86400 seconds`);
      const same = z.records.filter((r) => r.name === name);
      if (type === 'CNAME' && same.length) {
        throw conflict(`${name} already has records: a CNAME record must be the only record of its name`);
      }
      if (same.some((r) => r.type === 'CNAME')) throw conflict(`${name} already has a CNAME record`);
      if (same.some((r) => r.type === type && r.content === content)) {
        throw conflict(`the ${type} record ${name} ${content} already exists`);
      }
      const r = record(state, z, { name, type, content, ttl }, state.now());
      z.records.push(r);
      return recordRecord(r);
    },

    dnsDeleteRecord(_, { zone, recordId, workspaceSlug }, { state, user }) {
      const ws = state.workspaceForUser(user, workspaceSlug);
      const z = findZone(state, ws, zone);
      const r = z.records.find((x) => x.id === recordId);
      if (!r) throw notFound(`record ${quote(recordId)} not found in zone ${quote(z.zone)}`);
      if (r.managed) throw forbidden(`record ${quote(recordId)} is managed by the platform and cannot be deleted`);
      z.records = z.records.filter((x) => x !== r);
      return true;
    },

    domainAdd(_, { name, domain, project, workspaceSlug }, { state, user }) {
      const svc = state.findService(user, { name, project, workspaceSlug });
      const ws = state.workspaceOfService(svc);
      const d = normaliseDomain(domain);
      if (!HOST_RE.test(d) || !d.includes('.')) throw platformError(`invalid domain ${quote(domain)}`);
      const owner = state.services.find((s) => s.customDomain === d);
      if (owner) {
        throw conflict(owner.id === svc.id
          ? `domain ${quote(d)} is already attached to service ${quote(svc.name)}`
          : `domain ${quote(d)} is already attached to another service`);
      }
      const z = zoneForDomain(state, ws, d);
      const rel = relativeName(z, d);
      if (z.records.some((r) => r.name === rel && !r.managed && ['A', 'AAAA', 'CNAME'].includes(r.type))) {
        throw conflict(`a DNS record for ${quote(d)} already exists in zone ${quote(z.zone)}: delete it first`);
      }
      detachDomain(state, svc);
      z.records.push(record(state, z, rel === '@'
        ? { name: rel, type: 'A', content: INGRESS_IPV4, ttl: DEFAULT_TTL, managed: true, serviceId: svc.id }
        : { name: rel, type: 'CNAME', content: `${svc.subdomain}.${APP_DOMAIN}`, ttl: DEFAULT_TTL, managed: true, serviceId: svc.id },
      state.now()));
      svc.customDomain = d;
      svc.customDomainStatus = 'provisioning';
      svc.updatedAt = state.now();
      return {
        serviceId: svc.id,
        domain: d,
        status: 'provisioning',
        message: 'A TLS certificate is being issued; the domain serves traffic within a few minutes.',
      };
    },

    domainRemove(_, { name, project, workspaceSlug }, { state, user }) {
      const svc = state.findService(user, { name, project, workspaceSlug });
      if (isBlank(svc.customDomain)) throw platformError(`service ${quote(svc.name)} has no custom domain`);
      const d = svc.customDomain;
      detachDomain(state, svc);
      svc.updatedAt = state.now();
      return { serviceId: svc.id, message: `Custom domain ${d} removed from ${svc.name}` };
    },
  },
};

module.exports = { loadZone, resolvers };
