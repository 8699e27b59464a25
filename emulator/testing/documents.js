'use strict';
// The operation documents the orvex client sends, exactly as it sends them: the client
// compiles in src/sdk/documents/<name>.graphql and these are the same files, so the emulator
// is tested against what the client really sends. Only the tests read them; the emulator
// itself knows nothing of the client's sources. Each file starts with header lines
// "# <key>: <value>" (its effect) that the client does not send, so they are taken off here
// as cmake/operation_documents.cmake does.

const fs = require('node:fs');
const path = require('node:path');

const DIR = path.join(__dirname, '..', '..', 'src', 'sdk', 'documents');

const documents = {};
for (const file of fs.readdirSync(DIR).sort()) {
  if (path.extname(file) !== '.graphql') continue;
  const text = fs.readFileSync(path.join(DIR, file), 'utf8');
  documents[path.basename(file, '.graphql')] = text.replace(/^(# [a-z]+: [^\n]*\n)+/, '');
}

module.exports = documents;
