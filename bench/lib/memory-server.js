// A platform that answers from memory, for benchmarks that must see the client's own cost:
// every answer is prepared before the first request (a Buffer per request body), so serving
// one is a lookup and a write, whatever its size. HTTP/1.1 with keep-alive, loopback only.
//   node memory-server.js ANSWERS_FILE
// ANSWERS_FILE holds [{"request": BODY, "answer": BODY}, ...] (see against-curl.sh, which
// records them from the emulator). Prints "listening http://127.0.0.1:PORT" once ready; a
// request body it has no answer for gets a 404 naming it, so a benchmark cannot time an error
// by mistake.
'use strict';
const fs = require('node:fs');
const http = require('node:http');

const answers = new Map();
for (const { request, answer } of JSON.parse(fs.readFileSync(process.argv[2], 'utf8'))) {
  answers.set(request, Buffer.from(answer, 'utf8'));
}

const server = http.createServer((req, res) => {
  const chunks = [];
  req.on('data', (chunk) => chunks.push(chunk));
  req.on('end', () => {
    const body = Buffer.concat(chunks).toString('utf8');
    const answer = answers.get(body);
    if (answer === undefined) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end(`no prepared answer for ${body.slice(0, 200)}\n`);
      return;
    }
    res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': answer.length });
    res.end(answer);
  });
});
server.keepAliveTimeout = 60000;
server.listen(0, '127.0.0.1', () => {
  console.log(`listening http://127.0.0.1:${server.address().port}`);
});
