'use strict';
// Environment variables and secrets of a service. Every change redeploys the service, as
// the platform does, so a client that waits sees a fresh deployment.

const { platformError, isBlank } = require('./util');
const { mergeEnv, startDeployment } = require('./services');

function result(svc) {
  return { serviceId: svc.id, name: svc.name, status: svc.status };
}

const resolvers = {
  Mutation: {
    serviceSetSecrets(_, { input }, { state, user }) {
      const svc = state.findService(user, input);
      if (input.envVars === null || input.envVars === undefined) {
        throw platformError('envVars is required');
      }
      if (input.envVars.length === 0 && !input.replace) {
        throw platformError('no variables given: pass at least one, or replace to clear them all');
      }
      svc.envVars = mergeEnv(svc.envVars, input.envVars, Boolean(input.replace));
      svc.updatedAt = state.now();
      startDeployment(state, svc);
      return result(svc);
    },

    serviceDeleteSecrets(_, { input }, { state, user }) {
      const svc = state.findService(user, input);
      if (input.keys.length === 0) throw platformError('no keys given');
      for (const key of input.keys) {
        if (isBlank(key)) throw platformError('variable names must not be empty');
      }
      const drop = new Set(input.keys);
      svc.envVars = svc.envVars.filter((e) => !drop.has(e.key));
      svc.updatedAt = state.now();
      startDeployment(state, svc);
      return result(svc);
    },
  },
};

module.exports = { resolvers };
