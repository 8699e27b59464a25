#!/usr/bin/env node
'use strict';
// Starts the platform emulator:
//   node emulator/src/main.js [--port 0] [--host 127.0.0.1] [--tls-cert F --tls-key F]
//                             [--seed F.json] [--verbose]
// The first line on standard output is "listening URL", the second "api key: KEY" (the
// first API key of the seed); nothing else is written there, so a parent may stop reading.
// With --verbose every request is logged on standard error.

const fs = require('node:fs');
const { createServer } = require('./server');
const { readSeedFile, BUILTIN_SEED } = require('./seed');

const USAGE = 'usage: main.js [--port N] [--host ADDR] [--tls-cert FILE --tls-key FILE] [--seed FILE] [--verbose]';

function parseArgs(argv) {
  const opts = { port: 0, host: '127.0.0.1', tlsCert: null, tlsKey: null, seed: null, verbose: false };
  const valued = { '--port': 'port', '--host': 'host', '--tls-cert': 'tlsCert', '--tls-key': 'tlsKey', '--seed': 'seed' };
  for (let i = 0; i < argv.length; i++) {
    let arg = argv[i];
    let value;
    const eq = arg.indexOf('=');
    if (arg.startsWith('--') && eq > 0) {
      value = arg.slice(eq + 1);
      arg = arg.slice(0, eq);
    }
    if (arg === '--verbose') opts.verbose = true;
    else if (arg === '--help' || arg === '-h') {
      process.stdout.write(`${USAGE}\n`);
      process.exit(0);
    } else if (valued[arg]) {
      if (value === undefined) {
        if (i + 1 >= argv.length) throw new Error(`${arg} needs a value`);
        value = argv[++i];
      }
      opts[valued[arg]] = value;
    } else {
      throw new Error(`unknown argument ${arg}`);
    }
  }
  const port = Number(opts.port);
  if (!Number.isInteger(port) || port < 0 || port > 65535) throw new Error(`invalid --port ${opts.port}`);
  opts.port = port;
  if (Boolean(opts.tlsCert) !== Boolean(opts.tlsKey)) throw new Error('--tls-cert and --tls-key go together');
  return opts;
}

function main() {
  let opts;
  let seed;
  let tls = null;
  try {
    opts = parseArgs(process.argv.slice(2));
    seed = readSeedFile(opts.seed || BUILTIN_SEED);
    if (opts.tlsCert) tls = { cert: fs.readFileSync(opts.tlsCert), key: fs.readFileSync(opts.tlsKey) };
  } catch (e) {
    process.stderr.write(`emulator: ${e.message}\n${USAGE}\n`);
    process.exit(2);
  }
  const log = opts.verbose ? (line) => process.stderr.write(`emulator: ${line}\n`) : (line) => {
    if (line.startsWith('internal error') || line.startsWith('request failed')) process.stderr.write(`emulator: ${line}\n`);
  };
  let created;
  try {
    created = createServer({ seed, tls, log });
  } catch (e) {
    process.stderr.write(`emulator: ${e.message}\n`);
    process.exit(2);
  }
  const { server, emulator } = created;
  server.on('error', (e) => {
    process.stderr.write(`emulator: ${e.message}\n`);
    process.exit(1);
  });
  server.listen(opts.port, opts.host, () => {
    const { port } = server.address();
    const host = opts.host.includes(':') ? `[${opts.host}]` : opts.host;
    process.stdout.write(`listening ${tls ? 'https' : 'http'}://${host}:${port}\napi key: ${emulator.apiKey()}\n`);
  });
  const stop = () => {
    server.close();
    server.closeAllConnections();
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main();
