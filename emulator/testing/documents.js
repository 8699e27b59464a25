'use strict';
// The operation documents the orvex client sends, exactly as it sends them: the client
// compiles in src/sdk/documents/<name>.graphql and these are the same files, so the emulator
// is tested against what the client really sends. Only the tests read them; the emulator
// itself knows nothing of the client's sources.

const fs = require('node:fs');
const path = require('node:path');

const DIR = path.join(__dirname, '..', '..', 'src', 'sdk', 'documents');

const documents = {};
for (const file of fs.readdirSync(DIR).sort()) {
  if (path.extname(file) !== '.graphql') continue;
  documents[path.basename(file, '.graphql')] = fs.readFileSync(path.join(DIR, file), 'utf8');
}

module.exports = documents;
