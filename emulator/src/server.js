'use strict';
// The HTTP or HTTPS listener around an Emulator. Plain HTTP speaks HTTP/1.1; HTTPS offers
// HTTP/2 and HTTP/1.1 by ALPN, as the platform does, with every route on both. It numbers
// connections (so recorded requests show which ones shared a connection), counts failed
// TLS handshakes, and keeps idle connections open long enough for clients to reuse them.

const http = require('node:http');
const http2 = require('node:http2');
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
        emulator.abort(req);
      }
    });
  };
  const server = tls
    ? http2.createSecureServer({ cert: tls.cert, key: tls.key, allowHTTP1: true }, onRequest)
    : http.createServer(onRequest);
  // HTTP/1.1 keep-alive; an HTTP/2 connection stays open until the client closes it.
  server.keepAliveTimeout = KEEP_ALIVE_MS;
  server.headersTimeout = KEEP_ALIVE_MS + 1000;
  let connections = 0;
  const open = new Set();
  const number = (socket) => {
    socket.orvexId = ++connections;
    open.add(socket);
    socket.on('close', () => open.delete(socket));
  };
  if (tls) {
    server.on('secureConnection', number);
    server.on('tlsClientError', () => {
      emulator.counters.tlsFailures += 1;
    });
    // The HTTP/2 server has no closeAllConnections of its own; stopping needs one.
    server.closeAllConnections = () => {
      for (const socket of open) socket.destroy();
    };
  } else {
    server.on('connection', number);
  }
  server.on('clientError', (err, socket) => {
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
  });
  return { server, emulator };
}

module.exports = { createServer };
