'use strict';
// The platforms a binary is built for, named as Node names them (process.platform and
// process.arch), and the package that carries each one's binary. The launcher, the install
// script and the packing script all read this list, so a new platform is added here only.

const PLATFORMS = ['linux-x64', 'linux-arm64', 'darwin-x64', 'darwin-arm64'];
const SCOPE = '@brimlab';
const MAIN_PACKAGE = `${SCOPE}/cli`;

function platformPackage(os, cpu) {
  return PLATFORMS.includes(`${os}-${cpu}`) ? `${MAIN_PACKAGE}-${os}-${cpu}` : null;
}

module.exports = { PLATFORMS, MAIN_PACKAGE, platformPackage };
