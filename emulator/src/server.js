'use strict';
// The HTTP or HTTPS listener around an Emulator. It numbers connections (so recorded
// requests show which ones shared a connection), counts failed TLS handshakes, and keeps
// idle connections open long enough for clients to reuse them.

const http = require('node:http');
const https = require('node:https');
const { Emulator } = require('./emulator');

const KEEP_ALIVE_MS = 65000;

function createServer({ seed, tls = null, log = () => {} }) {
  const emulator = new Emulator({ seed, log });
  const onRequest = (req, res) => {
    emulator.handle(req, res).catch((e) => {
      log(`request failed: ${e.stack}`);
      if (!res.headersSent) {
        res.writeHead(500, { 'content-type': 'application/json' });
        res.end(JSON.stringify({ errors: [{ message: 'internal emulator error', extensions: { code: 'INTERNAL_SERVER_ERROR' } }] }));
      } else {
        req.socket.destroy();
      }
    });
  };
  const server = tls ? https.createServer({ cert: tls.cert, key: tls.key }, onRequest) : http.createServer(onRequest);
  server.keepAliveTimeout = KEEP_ALIVE_MS;
  server.headersTimeout = KEEP_ALIVE_MS + 1000;
  let connections = 0;
  const number = (socket) => {
    socket.orvexId = ++connections;
  };
  if (tls) {
    server.on('secureConnection', number);
    server.on('tlsClientError', () => {
      emulator.counters.tlsFailures += 1;
    });
  } else {
    server.on('connection', number);
  }
  server.on('clientError', (err, socket) => {
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
  });
  return { server, emulator };
}

module.exports = { createServer };
