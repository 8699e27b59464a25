'use strict';
// Projects group the services of a workspace. Deleting a project deletes its services.

const { platformError, conflict, isBlank, slugify, SLUG_RE, quote } = require('./util');

function loadProject(state, ws, p) {
  const project = {
    id: p.id || state.newId('prj'),
    workspaceId: ws.id,
    name: p.name || p.slug,
    slug: p.slug || slugify(p.name || ''),
    isDefault: Boolean(p.default),
    createdAt: p.createdAt || ws.createdAt,
    updatedAt: p.updatedAt || p.createdAt || ws.createdAt,
  };
  if (!SLUG_RE.test(project.slug)) throw new Error(`seed: invalid project slug ${quote(project.slug)}`);
  state.projects.push(project);
  return project;
}

function projectRecord(p) {
  return { id: p.id, name: p.name, slug: p.slug, createdAt: p.createdAt, updatedAt: p.updatedAt };
}

// Removes a project with its services, their domains' managed records and its template
// instances.
function removeProject(state, project, removeServiceFn) {
  for (const svc of state.servicesOf(project)) removeServiceFn(state, svc);
  state.templateInstances = state.templateInstances.filter((t) => t.projectId !== project.id);
  state.projects = state.projects.filter((p) => p.id !== project.id);
}

function resolvers({ removeService }) {
  return {
    Query: {
      projectList(_, { workspaceSlug }, { state, user }) {
        const ws = state.workspaceForUser(user, workspaceSlug);
        return { nodes: state.projectsOf(ws).map(projectRecord) };
      },
    },
    Mutation: {
      projectCreate(_, { input }, { state, user }) {
        const name = String(input.name || '').trim();
        if (name === '') throw platformError('project name is required');
        const slug = slugify(name);
        if (!SLUG_RE.test(slug)) {
          throw platformError(`project name ${quote(name)} needs at least one letter or digit`);
        }
        const ws = state.workspaceForUser(user, input.workspaceSlug);
        if (state.projectsOf(ws).some((p) => p.slug === slug)) {
          throw conflict(`project ${quote(slug)} already exists in workspace ${quote(ws.slug)}`);
        }
        const now = state.now();
        const project = {
          id: state.newId('prj'),
          workspaceId: ws.id,
          name,
          slug,
          isDefault: false,
          createdAt: now,
          updatedAt: now,
        };
        state.projects.push(project);
        return projectRecord(project);
      },

      projectDelete(_, { slug, workspaceSlug }, { state, user }) {
        const ws = state.workspaceForUser(user, workspaceSlug);
        const project = state.projectBySlug(ws, slug);
        state.requireRole(ws, user, ['owner', 'admin'], 'delete projects');
        if (isBlank(slug)) throw platformError('project slug is required');
        removeProject(state, project, removeService);
        return true;
      },
    },
  };
}

module.exports = { loadProject, resolvers };
