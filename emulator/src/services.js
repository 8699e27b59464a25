'use strict';
// Services: creation, update (a redeployment), deletion and listing, and the deployment
// progression that a client's wait observes.
//
// A deployment follows a plan of steps, each a status with an optional error message and
// the number of `serviceList` reads it lasts. Every read that includes the service shows the
// current step and then moves the plan on, so a client polling the list sees, for a repo
// service by default, building -> deploying -> active, one status per poll. The last step
// stays. Tests arrange other plans (failures, longer builds) through the control API.

const {
  platformError,
  notFound,
  forbidden,
  conflict,
  isBlank,
  NAME_RE,
  stableHex,
  quote,
} = require('./util');
const { memoryMiB } = require('./accounts');
const { loadServiceLogs, writeBuildLog, appendRuntime } = require('./logs');

const APP_DOMAIN = 'orvex.app';
const MEMORY = ['128Mi', '256Mi', '512Mi', '1024Mi', '2048Mi', '4096Mi', '1Gi', '2Gi', '4Gi'];
const VCPUS = ['0.1', '0.2', '0.25', '0.3', '0.4', '0.5', '1', '2', '3', '4'];
const BUILD_PACKS = ['railpack', 'dockerfile', 'static'];
const REGIONS = ['eu-central-1', 'eu-west-1', 'us-east-1', 'us-west-2', 'ap-southeast-1'];
const PROTOCOLS = ['http', 'tcp', 'udp', 'grpc'];
const VISIBILITIES = ['public', 'private'];
const SUCCESS = ['active', 'running'];
const FAILURE = ['failed', 'crashed', 'error'];
const MAX_DESTROY_TIMEOUT = 86400;

// Ports that well-known images listen on, used when an image service names no port.
const IMAGE_PORTS = [
  [/^(.*\/)?nginx(:|$)/, { name: 'http', port: 80, protocol: 'http', visibility: 'public' }],
  [/^(.*\/)?httpd(:|$)/, { name: 'http', port: 80, protocol: 'http', visibility: 'public' }],
  [/^(.*\/)?caddy(:|$)/, { name: 'http', port: 80, protocol: 'http', visibility: 'public' }],
  [/^(.*\/)?postgres(:|$)/, { name: 'postgres', port: 5432, protocol: 'tcp', visibility: 'private' }],
  [/^(.*\/)?redis(:|$)/, { name: 'redis', port: 6379, protocol: 'tcp', visibility: 'private' }],
  [/^(.*\/)?mysql(:|$)/, { name: 'mysql', port: 3306, protocol: 'tcp', visibility: 'private' }],
];

// ------------------------------------------------------------------ validation

function check(list, value, what) {
  if (!list.includes(value)) {
    throw platformError(`invalid ${what} ${quote(value)}: use ${list.join(', ')}`);
  }
  return value;
}

function checkName(name) {
  if (isBlank(name)) throw platformError('service name is required');
  if (!NAME_RE.test(name)) {
    throw platformError(
      `invalid service name ${quote(name)}: use lower-case letters, digits and hyphens, starting with a letter (at most 63 characters)`,
    );
  }
}

// Variable names: anything a process environment can carry by name.
function checkEnvKey(key) {
  if (key === '' || /[=\s\u0000-\u001f\u007f]/.test(key)) {
    throw platformError(`invalid environment variable name ${quote(key)}`);
  }
}

// Merges variables into a list (later values win, first position kept) or, with
// `replace`, makes the list exactly the given variables.
function mergeEnv(current, given, replace) {
  const map = new Map(replace ? [] : current.map((e) => [e.key, e.value]));
  for (const { key, value } of given) {
    checkEnvKey(key);
    map.set(key, value);
  }
  return [...map].map(([key, value]) => ({ key, value }));
}

function checkPorts(ports) {
  return ports.map((p) => {
    if (!Number.isInteger(p.port) || p.port < 1 || p.port > 65535) {
      throw platformError(`invalid port ${p.port}: use 1 to 65535`);
    }
    if (isBlank(p.name)) throw platformError('every port needs a name');
    check(PROTOCOLS, p.protocol, 'port protocol');
    check(VISIBILITIES, p.visibility, 'port visibility');
    return { name: p.name, port: p.port, protocol: p.protocol, visibility: p.visibility };
  });
}

function checkVolumes(volumes) {
  return volumes.map((v) => {
    if (isBlank(v.name)) throw platformError('every volume needs a name');
    if (!String(v.mountPath || '').startsWith('/')) {
      throw platformError(`invalid mount path ${quote(v.mountPath)} of volume ${quote(v.name)}: use an absolute path`);
    }
    const sizeGi = v.sizeGi ?? 1;
    if (sizeGi < 1 || sizeGi > 500) throw platformError(`invalid volume size ${sizeGi}: use 1 to 500 GiB`);
    return { name: v.name, mountPath: v.mountPath, sizeGi };
  });
}

function checkDestroyTimeout(seconds) {
  if (seconds < 0 || seconds > MAX_DESTROY_TIMEOUT) {
    throw platformError(`invalid destroyTimeoutSeconds ${seconds}: use 0 (persistent) to ${MAX_DESTROY_TIMEOUT}`);
  }
  return seconds;
}

function checkTeardown(value, what) {
  if (value !== null && value !== undefined && value < 0) {
    throw platformError(`invalid ${what} ${value}: must not be negative`);
  }
  return value ?? null;
}

// The source settings of a service, checked against what the workspace and account allow.
function checkSource(state, user, ws, svc) {
  if (svc.source === 'image') {
    if (isBlank(svc.image)) throw platformError('image is required when source is "image"');
    return;
  }
  if (svc.source !== 'repo') throw platformError(`invalid source ${quote(svc.source)}: use repo or image`);
  if (isBlank(svc.repo)) throw platformError('repo is required when source is "repo"');
  if (svc.gitProvider === 'orvex') {
    if (!state.repos.some((r) => r.workspaceId === ws.id && r.name === svc.repo && r.host === 'orvex')) {
      throw notFound(
        `repository ${quote(svc.repo)} not found in workspace ${quote(ws.slug)}: create it with repoCreate and push your code first`,
      );
    }
  } else if (svc.gitProvider === 'github') {
    if (!user.hasGitHubApp) {
      throw forbidden('the Orvex GitHub App is not installed on your GitHub account: install it to deploy GitHub repositories');
    }
    if (!/^[A-Za-z0-9_.-]+\/[A-Za-z0-9_.-]+$/.test(svc.repo)) {
      throw platformError(`invalid GitHub repository ${quote(svc.repo)}: use owner/name`);
    }
  } else {
    throw platformError(`unsupported git host ${quote(svc.gitProvider)}: use orvex or github`);
  }
}

// ------------------------------------------------------------------ records

function portRecord(svc, project, p) {
  const host = `${svc.subdomain}.${APP_DOMAIN}`;
  let publicEndpoint = '';
  if (p.visibility === 'public') {
    publicEndpoint = p.protocol === 'http' || p.protocol === 'grpc' ? `https://${host}` : `${p.protocol}://${host}:${p.port}`;
  }
  return {
    name: p.name,
    port: String(p.port),
    protocol: p.protocol,
    visibility: p.visibility,
    internalEndpoint: `${svc.name}.${project.slug}.internal:${p.port}`,
    publicEndpoint,
  };
}

function portRecords(state, svc) {
  const project = state.projectOfService(svc);
  return svc.ports.map((p) => portRecord(svc, project, p));
}

function serviceRecord(state, svc) {
  return {
    id: svc.id,
    projectId: svc.projectId,
    name: svc.name,
    subdomain: svc.subdomain,
    source: svc.source,
    repo: svc.repo,
    image: svc.image,
    branch: svc.branch,
    status: svc.status,
    errorMessage: svc.errorMessage,
    envVars: svc.envVars.map((e) => ({ key: e.key, value: e.value })),
    ports: portRecords(state, svc),
    gitProvider: svc.gitProvider,
    commitHash: svc.commitHash,
    memory: svc.memory,
    vcpus: svc.vcpus,
    customDomain: svc.customDomain,
    customDomainStatus: svc.customDomainStatus,
    buildPack: svc.buildPack,
    buildCommand: svc.buildCommand,
    startCommand: svc.startCommand,
    publishDirectory: svc.publishDirectory,
    rootDirectory: svc.rootDirectory,
    dockerfilePath: svc.dockerfilePath,
    teardownEnabled: svc.teardownEnabled,
    teardownOverlapSeconds: svc.teardownOverlapSeconds,
    teardownDrainingSeconds: svc.teardownDrainingSeconds,
    destroyTimeoutSeconds: svc.destroyTimeoutSeconds,
    createdAt: svc.createdAt,
    updatedAt: svc.updatedAt,
  };
}

// ------------------------------------------------------------------ deployments

// Normalises a plan given as status texts or step objects.
function normaliseSteps(steps) {
  if (!Array.isArray(steps) || steps.length === 0) throw new Error('a deployment plan needs at least one step');
  return steps.map((s) => {
    const step = typeof s === 'string' ? { status: s } : { ...s };
    if (typeof step.status !== 'string' || step.status === '') throw new Error('every deployment step needs a status');
    if (!isBlank(step.errorMessage) && typeof step.errorMessage !== 'string') throw new Error('"errorMessage" of a step must be a string');
    const reads = step.reads ?? 1;
    if (!Number.isInteger(reads) || reads < 0) throw new Error('"reads" of a step must be a whole number of reads');
    return { status: step.status, errorMessage: step.errorMessage || '', reads };
  });
}

function defaultSteps(state, svc) {
  if (state.deployment.defaultSteps) return state.deployment.defaultSteps;
  const steps = svc.source === 'image' ? ['deploying', 'active'] : ['building', 'deploying', 'active'];
  return normaliseSteps(steps);
}

// The plan for the next deployment of a service: an arranged one for this service, else an
// arranged one for any service, else the default.
function takePlan(state, svc) {
  const arranged = state.deployment.arranged;
  const index = [
    arranged.findIndex((a) => a.service === svc.name),
    arranged.findIndex((a) => isBlank(a.service)),
  ].find((i) => i >= 0);
  if (index === undefined) return defaultSteps(state, svc);
  const plan = arranged[index];
  if (plan.times > 0) {
    plan.times -= 1;
    if (plan.times === 0) arranged.splice(index, 1);
  }
  return plan.steps;
}

function enterStep(state, svc, step) {
  const previous = svc.status;
  svc.status = step.status;
  svc.errorMessage = step.errorMessage;
  const status = step.status.toLowerCase();
  if (SUCCESS.includes(status) && previous !== step.status) {
    svc.everActive = true;
    const port = svc.ports[0];
    appendRuntime(state, svc, 'info', `Starting ${svc.name} (${svc.source === 'image' ? svc.image : svc.commitHash.slice(0, 12)})`);
    appendRuntime(state, svc, 'info', port ? `Listening on port ${port.port}` : 'Worker started');
  } else if (status === 'crashed') {
    appendRuntime(state, svc, 'error', `Process exited: ${step.errorMessage || 'exit code 1'}`);
  }
}

// Starts a new deployment of the service with the next plan.
function startDeployment(state, svc) {
  const steps = takePlan(state, svc);
  svc.deploymentId = state.newId('dep');
  svc.deployment = { steps, index: 0, reads: 0 };
  writeBuildLog(state, svc, steps[steps.length - 1]);
  enterStep(state, svc, steps[0]);
}

// Called after a read has shown the service: moves its deployment on by one read.
function observe(state, svc) {
  const d = svc.deployment;
  if (d && d.index < d.steps.length - 1) {
    d.reads += 1;
    if (d.reads >= d.steps[d.index].reads) {
      d.index += 1;
      d.reads = 0;
      enterStep(state, svc, d.steps[d.index]);
    }
  }
  if (svc.customDomainStatus === 'provisioning') svc.customDomainStatus = 'active';
}

// Sets a service's status at once and ends its deployment plan (control API).
function forceStatus(state, svc, status, errorMessage) {
  svc.deployment = null;
  enterStep(state, svc, { status, errorMessage: errorMessage || '' });
}

// ------------------------------------------------------------------ creation

function uniqueSubdomain(state, base) {
  const taken = new Set(state.services.map((s) => s.subdomain));
  if (!taken.has(base)) return base;
  for (let i = 2; ; i++) if (!taken.has(`${base}-${i}`)) return `${base}-${i}`;
}

function defaultPorts(svc) {
  if (svc.source === 'repo') return [{ name: 'http', port: 8080, protocol: 'http', visibility: 'public' }];
  const known = IMAGE_PORTS.find(([re]) => re.test(svc.image));
  return known ? [{ ...known[1] }] : [];
}

// Builds a service from a creation input (or a seed entry) without saving it.
function buildService(state, ws, project, input, { seeded = false } = {}) {
  const source = input.source || (isBlank(input.image) ? 'repo' : 'image');
  const now = seeded ? input.createdAt || project.createdAt : state.now();
  const svc = {
    id: (seeded && input.id) || state.newId('svc'),
    projectId: project.id,
    name: input.name,
    subdomain: input.subdomain || uniqueSubdomain(state, `${input.name}-${ws.slug}`),
    source,
    repo: source === 'repo' ? input.repo || '' : '',
    image: source === 'image' ? input.image || '' : '',
    gitProvider: source === 'repo' ? input.host || input.gitProvider || 'orvex' : '',
    branch: source === 'repo' ? input.branch || 'main' : '',
    commitHash: '',
    status: '',
    errorMessage: '',
    envVars: mergeEnv([], input.envVars || [], true),
    ports: [],
    memory: input.memory ?? '256Mi',
    vcpus: input.vcpus ?? '0.25',
    customDomain: input.customDomain || '',
    customDomainStatus: input.customDomainStatus || '',
    buildPack: source === 'repo' ? input.buildPack || 'railpack' : input.buildPack || '',
    buildCommand: input.buildCommand || '',
    startCommand: input.startCommand || '',
    publishDirectory: input.publishDirectory || '',
    rootDirectory: input.rootDirectory || '',
    dockerfilePath: input.dockerfilePath || '',
    regions: input.regions && input.regions.length ? input.regions : ['eu-central-1'],
    volumes: checkVolumes(input.volumes || []),
    bucket: input.bucket || null,
    destroyTimeoutSeconds: checkDestroyTimeout(input.destroyTimeoutSeconds || 0),
    teardownEnabled: Boolean(input.teardownEnabled),
    teardownOverlapSeconds: checkTeardown(input.teardownOverlapSeconds, 'teardownOverlapSeconds'),
    teardownDrainingSeconds: checkTeardown(input.teardownDrainingSeconds, 'teardownDrainingSeconds'),
    createdAt: now,
    updatedAt: seeded ? input.updatedAt || now : now,
    deployment: null,
    deploymentId: '',
    everActive: false,
    metrics: input.metrics || null,
    files: input.files || null,
    logs: { BUILD: [], RUNTIME: [] },
  };
  check(MEMORY, svc.memory, 'memory');
  check(VCPUS, svc.vcpus, 'vcpus');
  if (svc.buildPack !== '') check(BUILD_PACKS, svc.buildPack, 'buildPack');
  for (const r of svc.regions) check(REGIONS, r, 'region');
  svc.ports = input.ports && input.ports.length ? checkPorts(input.ports) : defaultPorts(svc);
  svc.commitHash = svc.source === 'repo' ? input.commitHash || stableHex(40, 'commit', svc.id, 0) : '';
  return svc;
}

function loadService(state, ws, project, s) {
  checkName(s.name);
  const svc = buildService(state, ws, project, s, { seeded: true });
  state.services.push(svc);
  loadServiceLogs(state, svc, s.logs);
  if (s.deployment && s.deployment.steps) {
    svc.deployment = { steps: normaliseSteps(s.deployment.steps), index: 0, reads: 0 };
    svc.status = svc.deployment.steps[0].status;
    svc.errorMessage = svc.deployment.steps[0].errorMessage;
  } else {
    svc.status = s.status || 'active';
    svc.errorMessage = s.errorMessage || '';
  }
  svc.everActive = s.everActive ?? SUCCESS.includes(svc.status.toLowerCase()) ;
  return svc;
}

// Removes a service and the records that exist only for it.
function removeService(state, svc) {
  for (const z of state.zones) z.records = z.records.filter((r) => r.serviceId !== svc.id);
  state.services = state.services.filter((s) => s.id !== svc.id);
}

function createService(state, user, input) {
  checkName(input.name);
  const ws = state.workspaceForUser(user, input.workspaceSlug);
  const project = isBlank(input.project) ? state.defaultProject(ws) : state.projectBySlug(ws, input.project);
  if (state.servicesOf(project).some((s) => s.name === input.name)) {
    throw conflict(`service ${quote(input.name)} already exists in project ${quote(project.slug)}`);
  }
  if (!isBlank(input.subdomain)) {
    if (!NAME_RE.test(input.subdomain)) throw platformError(`invalid subdomain ${quote(input.subdomain)}`);
    if (state.services.some((s) => s.subdomain === input.subdomain)) {
      throw conflict(`subdomain ${quote(input.subdomain)} is already taken`);
    }
  }
  const svc = buildService(state, ws, project, input);
  checkSource(state, user, ws, svc);
  state.services.push(svc);
  startDeployment(state, svc);
  return svc;
}

// Applies the settings an update names (present keys only) and redeploys.
function updateService(state, user, input) {
  const svc = state.findService(user, input);
  const ws = state.workspaceOfService(svc);
  const next = { ...svc };
  const has = (key) => input[key] !== undefined && input[key] !== null;
  if (has('source')) next.source = input.source;
  if (has('image')) next.image = input.image;
  if (has('repo')) next.repo = input.repo;
  if (has('host')) next.gitProvider = input.host;
  if (has('branch')) next.branch = input.branch;
  if (next.source === 'repo' && isBlank(next.gitProvider)) next.gitProvider = 'orvex';
  if (next.source === 'repo' && isBlank(next.branch)) next.branch = 'main';
  for (const key of ['buildCommand', 'startCommand', 'publishDirectory', 'rootDirectory', 'dockerfilePath']) {
    if (has(key)) next[key] = input[key];
  }
  if (has('memory')) next.memory = check(MEMORY, input.memory, 'memory');
  if (has('vcpus')) next.vcpus = check(VCPUS, input.vcpus, 'vcpus');
  if (has('buildPack')) next.buildPack = check(BUILD_PACKS, input.buildPack, 'buildPack');
  if (has('ports') && input.ports.length) next.ports = checkPorts(input.ports);
  if (has('volumes') && input.volumes.length) next.volumes = checkVolumes(input.volumes);
  if (has('bucket')) next.bucket = input.bucket;
  if (has('destroyTimeoutSeconds')) next.destroyTimeoutSeconds = checkDestroyTimeout(input.destroyTimeoutSeconds);
  if (has('teardownEnabled')) next.teardownEnabled = input.teardownEnabled;
  if (has('teardownOverlapSeconds')) next.teardownOverlapSeconds = checkTeardown(input.teardownOverlapSeconds, 'teardownOverlapSeconds');
  if (has('teardownDrainingSeconds')) next.teardownDrainingSeconds = checkTeardown(input.teardownDrainingSeconds, 'teardownDrainingSeconds');
  if (has('envVars')) next.envVars = mergeEnv(svc.envVars, input.envVars, false);
  checkSource(state, user, ws, next);
  if (next.source === 'image') {
    next.repo = '';
    next.branch = '';
    next.gitProvider = '';
    next.commitHash = '';
  } else {
    next.image = '';
  }
  Object.assign(svc, next);
  svc.updatedAt = state.now();
  // A redeployment builds the newest commit of the branch.
  if (svc.source === 'repo') svc.commitHash = stableHex(40, 'commit', svc.id, state.counter);
  startDeployment(state, svc);
  return svc;
}

// ------------------------------------------------------------------ resolvers

const resolvers = {
  Query: {
    serviceList(_, { workspaceSlug, projectSlug }, { state, user }) {
      const ws = state.workspaceForUser(user, workspaceSlug);
      const list = isBlank(projectSlug)
        ? state.servicesOfWorkspace(ws)
        : state.servicesOf(state.projectBySlug(ws, projectSlug));
      const nodes = list.map((svc) => serviceRecord(state, svc));
      for (const svc of list) observe(state, svc);
      return { nodes };
    },
  },
  Mutation: {
    serviceCreate(_, { input }, { state, user }) {
      const svc = createService(state, user, input);
      return {
        serviceId: svc.id,
        name: svc.name,
        status: svc.status,
        repo: svc.repo,
        ports: portRecords(state, svc),
      };
    },

    serviceUpdate(_, { input }, { state, user }) {
      const svc = updateService(state, user, input);
      return { serviceId: svc.id, name: svc.name, status: svc.status };
    },

    serviceDelete(_, args, { state, user }) {
      const svc = state.findService(user, { ...args });
      removeService(state, svc);
      return {
        serviceId: svc.id,
        name: svc.name,
        message: `Service ${svc.name} deleted — its deployment and endpoints are gone`,
      };
    },
  },
};

module.exports = {
  APP_DOMAIN,
  SUCCESS,
  FAILURE,
  resolvers,
  loadService,
  buildService,
  removeService,
  createService,
  startDeployment,
  forceStatus,
  normaliseSteps,
  serviceRecord,
  portRecords,
  mergeEnv,
  memoryMiB,
};
