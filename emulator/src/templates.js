'use strict';
// The template catalogue and template deployments. Deploying a template checks its
// variables, creates its services (image services that then deploy like any other) and
// computes its outputs, such as connection strings with generated passwords.
//
// In the catalogue (seed), template services may carry `ports` and `env`, and outputs a
// `value`; texts there may use {instance}, {var.KEY}, {secret.NAME},
// {service.KEY.host}, {service.KEY.internal} and {service.KEY.public}.

const { platformError, notFound, conflict, isBlank, NAME_RE, stableHex, quote } = require('./util');
const { buildService, startDeployment, portRecords, SUCCESS, FAILURE } = require('./services');

const VARIABLE_TYPES = ['string', 'number', 'boolean', 'select', 'password'];

function loadTemplate(state, t) {
  const template = {
    slug: t.slug,
    name: t.name || t.slug,
    description: t.description || '',
    tags: [...(t.tags || [])],
    icon: t.icon || '',
    variables: (t.variables || []).map((v) => ({
      key: v.key,
      type: v.type || 'string',
      name: v.name || '',
      description: v.description || '',
      required: Boolean(v.required),
      sensitive: Boolean(v.sensitive),
      defaultValue: v.defaultValue || '',
      options: [...(v.options || [])],
      generate: Boolean(v.generate),
    })),
    services: (t.services || []).map((s) => ({
      key: s.key,
      name: s.name || s.key,
      source: s.source || 'image',
      image: s.image || '',
      memory: s.memory || '256Mi',
      vcpus: s.vcpus || '0.25',
      ports: s.ports || [],
      env: s.env || {},
      volumes: s.volumes || [],
    })),
    outputs: (t.outputs || []).map((o) => ({
      key: o.key,
      label: o.label || o.key,
      description: o.description || '',
      kind: o.kind || 'text',
      sensitive: Boolean(o.sensitive),
      value: o.value || '',
    })),
  };
  for (const v of template.variables) {
    if (!VARIABLE_TYPES.includes(v.type)) throw new Error(`seed: template ${t.slug}: unknown variable type ${v.type}`);
  }
  state.templates.push(template);
}

function templateRecord(t) {
  return {
    slug: t.slug,
    name: t.name,
    description: t.description,
    tags: t.tags,
    icon: t.icon,
    variables: t.variables.map(({ generate, ...v }) => v),
    services: t.services.map(({ key, name, source, image, memory, vcpus }) => ({ key, name, source, image, memory, vcpus })),
    outputs: t.outputs.map(({ value, ...o }) => o),
  };
}

// Replaces the placeholders of a catalogue text.
function fill(text, ctx) {
  return String(text).replace(/\{([a-z]+)(?:\.([A-Za-z0-9_-]+))?(?:\.([a-z]+))?\}/g, (all, kind, key, part) => {
    if (kind === 'instance') return ctx.instanceName;
    if (kind === 'var') return ctx.values[key] ?? '';
    if (kind === 'secret') return stableHex(24, ctx.instanceId, 'secret', key);
    if (kind === 'service') {
      const svc = ctx.services[key];
      if (!svc) return '';
      const port = ctx.ports[key][0];
      if (part === 'host') return `${svc.name}.${ctx.project.slug}.internal`;
      if (part === 'internal') return port ? port.internalEndpoint : '';
      if (part === 'public') return port ? port.publicEndpoint : '';
      return svc.name;
    }
    return all;
  });
}

function checkValue(template, v, value) {
  if (v.type === 'number' && !/^-?\d+(\.\d+)?$/.test(value)) {
    throw platformError(`variable ${quote(v.key)} of template ${quote(template.slug)} must be a number, not ${quote(value)}`);
  }
  if (v.type === 'boolean' && !['true', 'false'].includes(value)) {
    throw platformError(`variable ${quote(v.key)} of template ${quote(template.slug)} must be true or false`);
  }
  if (v.options.length && !v.options.includes(value)) {
    throw platformError(`variable ${quote(v.key)} of template ${quote(template.slug)} must be one of ${v.options.join(', ')}`);
  }
}

function deployedService(state, entry) {
  const svc = state.services.find((s) => s.id === entry.serviceId);
  if (!svc) return { serviceId: entry.serviceId, key: entry.key, name: entry.name, status: 'removed', endpoints: [] };
  return { serviceId: svc.id, key: entry.key, name: svc.name, status: svc.status, endpoints: portRecords(state, svc) };
}

// An instance is as healthy as its services.
function instanceStatus(services) {
  const statuses = services.map((s) => s.status.toLowerCase());
  if (statuses.some((s) => FAILURE.includes(s))) return 'failed';
  if (statuses.length && statuses.every((s) => SUCCESS.includes(s))) return 'active';
  if (statuses.length && statuses.every((s) => s === 'removed')) return 'removed';
  return 'deploying';
}

function instanceRecord(state, inst) {
  const services = inst.services.map((e) => deployedService(state, e));
  return {
    id: inst.id,
    templateSlug: inst.templateSlug,
    projectId: inst.projectId,
    name: inst.name,
    status: inst.status || instanceStatus(services),
    services,
    outputs: inst.outputs.map((o) => ({ ...o })),
    createdAt: inst.createdAt,
  };
}

// Creates an instance: its services and outputs. `seeded` instances take their services'
// status from the seed instead of starting a deployment.
function deploy(state, user, ws, project, template, name, given, regions, { seeded = null } = {}) {
  if (isBlank(name)) throw platformError('instance name is required');
  if (!NAME_RE.test(name)) {
    throw platformError(`invalid instance name ${quote(name)}: use lower-case letters, digits and hyphens, starting with a letter`);
  }
  if (state.templateInstances.some((t) => t.projectId === project.id && t.name === name)) {
    throw conflict(`template instance ${quote(name)} already exists in project ${quote(project.slug)}`);
  }
  const instanceId = (seeded && seeded.id) || state.newId('tpi');
  const values = {};
  for (const [key, value] of Object.entries(given)) {
    const v = template.variables.find((x) => x.key === key);
    if (!v) throw platformError(`template ${quote(template.slug)} has no variable ${quote(key)}`);
    checkValue(template, v, value);
    values[key] = value;
  }
  for (const v of template.variables) {
    if (values[v.key] !== undefined) continue;
    if (!isBlank(v.defaultValue)) values[v.key] = v.defaultValue;
    else if (v.generate) values[v.key] = stableHex(24, instanceId, 'var', v.key);
    else if (v.required) {
      throw platformError(`variable ${quote(v.key)} is required by template ${quote(template.slug)}`);
    }
  }
  const names = template.services.map((s) => (template.services.length === 1 ? name : `${name}-${s.key}`));
  for (const n of names) {
    if (state.servicesOf(project).some((s) => s.name === n)) {
      throw conflict(`service ${quote(n)} already exists in project ${quote(project.slug)}`);
    }
  }
  const ctx = { instanceId, instanceName: name, values, services: {}, ports: {}, project };
  const created = template.services.map((s, i) => {
    const svc = buildService(state, ws, project, {
      name: names[i],
      source: 'image',
      image: s.image,
      memory: s.memory,
      vcpus: s.vcpus,
      ports: s.ports,
      volumes: s.volumes,
      regions,
    });
    ctx.services[s.key] = svc;
    ctx.ports[s.key] = portRecords(state, { ...svc, projectId: project.id });
    return svc;
  });
  created.forEach((svc, i) => {
    svc.envVars = Object.entries(template.services[i].env).map(([key, value]) => ({ key, value: fill(value, ctx) }));
    state.services.push(svc);
    if (seeded) {
      svc.status = seeded.status || 'active';
      svc.everActive = SUCCESS.includes(svc.status.toLowerCase());
      if (seeded.createdAt) svc.createdAt = svc.updatedAt = seeded.createdAt;
    } else {
      startDeployment(state, svc);
    }
  });
  const instance = {
    id: instanceId,
    templateSlug: template.slug,
    projectId: project.id,
    name,
    status: null,
    services: created.map((svc, i) => ({ serviceId: svc.id, key: template.services[i].key, name: svc.name })),
    outputs: template.outputs.map((o) => ({
      key: o.key,
      label: o.label,
      description: o.description,
      kind: o.kind,
      sensitive: o.sensitive,
      value: fill(o.value, ctx),
    })),
    createdAt: (seeded && seeded.createdAt) || state.now(),
  };
  state.templateInstances.push(instance);
  return instance;
}

function loadInstance(state, ws, project, s) {
  const template = state.templates.find((t) => t.slug === s.template);
  if (!template) throw new Error(`seed: instance ${s.name} names unknown template ${s.template}`);
  const owner = ws.members.find((m) => m.role === 'owner');
  deploy(state, state.userById(owner.userId), ws, project, template, s.name, s.variables || {}, undefined, { seeded: s });
}

const resolvers = {
  Query: {
    templateList(_, { search }, { state }) {
      const needle = (search || '').trim().toLowerCase();
      return state.templates
        .filter(
          (t) =>
            needle === '' ||
            [t.slug, t.name, t.description, ...t.tags].some((text) => text.toLowerCase().includes(needle)),
        )
        .map(templateRecord);
    },

    templateInstanceList(_, { project, projectId, workspaceSlug }, { state, user }) {
      const ws = state.workspaceForUser(user, workspaceSlug);
      const proj = state.projectFor(ws, project, projectId);
      const ids = new Set((proj ? [proj] : state.projectsOf(ws)).map((p) => p.id));
      return state.templateInstances.filter((t) => ids.has(t.projectId)).map((t) => instanceRecord(state, t));
    },
  },
  Mutation: {
    templateDeploy(_, { input }, { state, user }) {
      const template = state.templates.find((t) => t.slug === input.template);
      if (!template) throw notFound(`template ${quote(input.template)} not found`);
      const ws = state.workspaceForUser(user, input.workspaceSlug);
      const project = isBlank(input.project) ? state.defaultProject(ws) : state.projectBySlug(ws, input.project);
      const given = {};
      for (const { key, value } of input.variables || []) given[key] = value;
      const regions = input.regions && input.regions.length ? input.regions : undefined;
      const inst = deploy(state, user, ws, project, template, input.name, given, regions);
      const record = instanceRecord(state, inst);
      return {
        templateInstanceId: record.id,
        projectId: record.projectId,
        services: record.services,
        outputs: record.outputs,
      };
    },
  },
};

module.exports = { loadTemplate, loadInstance, resolvers };
