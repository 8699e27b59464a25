'use strict';
// Puts this platform's native program in the launcher's place, so that every start runs it
// directly instead of starting Node first. Anything that stands in the way leaves the
// launcher, which works as well, only slower to start: the install never fails here.

const fs = require('fs');
const path = require('path');
const { platformPackage } = require('./platforms.js');

function install() {
  const name = platformPackage(process.platform, process.arch);
  if (!name) return; // the launcher explains, at the first start
  let source;
  try {
    source = path.join(path.dirname(require.resolve(`${name}/package.json`)), 'bin', 'orvex');
  } catch {
    return; // optional dependencies left out: the launcher says how to fix it
  }
  const target = path.join(__dirname, 'bin', 'orvex');
  // Copy beside the launcher, then rename over it: a start at any moment finds either the
  // whole launcher or the whole program, never a half-written file.
  const temporary = `${target}.tmp-${process.pid}`;
  try {
    fs.copyFileSync(source, temporary);
    fs.chmodSync(temporary, 0o755);
    fs.renameSync(temporary, target);
  } catch (err) {
    try {
      fs.unlinkSync(temporary);
    } catch {
      // never created
    }
    process.stderr.write(`orvex: kept the Node launcher (${err.message})\n`);
  }
}

install();
