'use strict';
// node registry.js DIR
//
// A throwaway npm registry (verdaccio) on a free loopback port, everything kept in DIR: its
// configuration, its storage, and DIR/npmrc, a user configuration for npm that points at it
// and holds a publishing token. Nothing is proxied to any other registry: a package not
// published here does not exist. Prints "listening URL" once ready; runs until signalled.

const fs = require('fs');
const http = require('http');
const path = require('path');
const { runServer } = require('verdaccio');

async function main(dir) {
  const config = path.join(dir, 'config.yaml');
  fs.writeFileSync(
    config,
    [
      `storage: ${JSON.stringify(path.join(dir, 'storage'))}`,
      'auth:',
      '  htpasswd:',
      `    file: ${JSON.stringify(path.join(dir, 'htpasswd'))}`,
      'uplinks: {}',
      'packages:',
      "  '**':",
      '    access: $all',
      '    publish: $authenticated',
      'max_body_size: 200mb',
      `log: {type: file, path: ${JSON.stringify(path.join(dir, 'verdaccio.log'))}, level: warn}`,
      '',
    ].join('\n'),
  );
  const server = await runServer(config);
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const token = await addUser(url, 'orvex-test', 'not-a-secret');
  const registry = url.replace(/^http:/, '');
  fs.writeFileSync(path.join(dir, 'npmrc'), `registry=${url}\n${registry}:_authToken=${token}\n`);
  for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(signal, () => process.exit(0));
  process.stdout.write(`listening ${url}\n`);
}

// What `npm adduser` does against a registry of this kind: create the user, get a token.
function addUser(url, name, password) {
  const body = JSON.stringify({ _id: `org.couchdb.user:${name}`, name, password, type: 'user' });
  return new Promise((resolve, reject) => {
    const request = http.request(
      new URL(`-/user/org.couchdb.user:${name}`, url),
      { method: 'PUT', headers: { 'content-type': 'application/json' } },
      (response) => {
        let text = '';
        response.on('data', (chunk) => (text += chunk));
        response.on('end', () => {
          const answer = JSON.parse(text || '{}');
          if (response.statusCode === 201 && answer.token) resolve(answer.token);
          else reject(new Error(`adding a user: ${response.statusCode} ${text}`));
        });
      },
    );
    request.on('error', reject);
    request.end(body);
  });
}

main(process.argv[2]).catch((err) => {
  process.stderr.write(`registry: ${err.stack || err}\n`);
  process.exit(1);
});
