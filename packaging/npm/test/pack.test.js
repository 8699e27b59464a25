'use strict';
// The packing script end to end on a synthetic binary: what the two tarballs hold, and the
// arguments it refuses before writing anything.

const assert = require('node:assert');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');

const pack = path.join(__dirname, '..', 'pack');

// The first bytes of an executable, as far as the script looks at them: the Mach-O magic
// and CPU type, or the ELF magic and machine.
function header(kind) {
  const bytes = Buffer.alloc(64);
  const macho = { 'darwin-x64': 0x01000007, 'darwin-arm64': 0x0100000c }[kind];
  if (macho) {
    bytes.writeUInt32LE(0xfeedfacf, 0);
    bytes.writeUInt32LE(macho, 4);
  } else {
    bytes.write('\x7fELF\x02\x01\x01', 0, 'latin1');
    bytes.writeUInt16LE({ 'linux-x64': 62, 'linux-arm64': 183 }[kind], 18);
  }
  return bytes;
}

function scratch(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvex-pack-test-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// name -> {mode, content} of every file in a tarball.
function unpack(tarball, dir) {
  fs.mkdirSync(dir);
  execFileSync('tar', ['-xzf', tarball, '-C', dir]);
  const files = {};
  const walk = (sub) => {
    for (const entry of fs.readdirSync(path.join(dir, sub), { withFileTypes: true })) {
      const name = path.join(sub, entry.name);
      if (entry.isDirectory()) walk(name);
      else files[name] = { mode: fs.statSync(path.join(dir, name)).mode & 0o777, content: fs.readFileSync(path.join(dir, name)) };
    }
  };
  walk('');
  return files;
}

test('packs the main package and one platform package at the same version', (t) => {
  const dir = scratch(t);
  const binary = path.join(dir, 'orvex');
  fs.writeFileSync(binary, header('darwin-arm64'));
  const out = path.join(dir, 'out');
  const printed = execFileSync(pack, ['1.2.3-rc.1', 'darwin', 'arm64', binary, out], { encoding: 'utf8' });
  assert.deepStrictEqual(printed.trim().split('\n').map((p) => path.basename(p)),
    ['brimlab-cli-1.2.3-rc.1.tgz', 'brimlab-cli-darwin-arm64-1.2.3-rc.1.tgz']);
  assert.deepStrictEqual(fs.readdirSync(out).sort(),
    ['brimlab-cli-1.2.3-rc.1.tgz', 'brimlab-cli-darwin-arm64-1.2.3-rc.1.tgz']);

  const main = unpack(path.join(out, 'brimlab-cli-1.2.3-rc.1.tgz'), path.join(dir, 'main'));
  assert.deepStrictEqual(Object.keys(main).sort(), ['package/README.md', 'package/bin/orvex',
    'package/package.json']);
  assert.strictEqual(main['package/bin/orvex'].mode, 0o755);
  // The launcher, with this release's version and the platform list filled in.
  const launcher = main['package/bin/orvex'].content.toString();
  assert.ok(launcher.startsWith('#!/bin/sh\n'));
  assert.match(launcher, /^platforms='linux-x64, linux-arm64, darwin-x64, darwin-arm64'$/m);
  assert.match(launcher, /^version='1\.2\.3-rc\.1'$/m);
  assert.doesNotMatch(launcher, /@PLATFORMS@|@VERSION@/);
  // The user's page, not the developers' README.
  const readme = main['package/README.md'].content.toString();
  assert.ok(readme.startsWith('# orvex'));
  assert.match(readme, /npm install -g @brimlab\/cli/);
  assert.doesNotMatch(readme, /scripts\/|ctest|CMake/);
  const manifest = JSON.parse(main['package/package.json'].content);
  assert.strictEqual(manifest.name, '@brimlab/cli');
  assert.strictEqual(manifest.version, '1.2.3-rc.1');
  assert.deepStrictEqual(manifest.bin, { orvex: 'bin/orvex' });
  assert.strictEqual(manifest.scripts, undefined); // nothing for npm to run, allow or refuse
  assert.deepStrictEqual(manifest.engines, { node: '>=18' });
  assert.deepStrictEqual(manifest.optionalDependencies, {
    '@brimlab/cli-linux-x64': '1.2.3-rc.1',
    '@brimlab/cli-linux-arm64': '1.2.3-rc.1',
    '@brimlab/cli-darwin-x64': '1.2.3-rc.1',
    '@brimlab/cli-darwin-arm64': '1.2.3-rc.1',
  });
  const source = {
    repository: { type: 'git', url: 'git+https://github.com/brimlab/cli.git' },
    homepage: 'https://github.com/brimlab/cli#readme',
    bugs: { url: 'https://github.com/brimlab/cli/issues' },
  };
  for (const key of Object.keys(source)) assert.deepStrictEqual(manifest[key], source[key], key);

  const native = unpack(path.join(out, 'brimlab-cli-darwin-arm64-1.2.3-rc.1.tgz'), path.join(dir, 'native'));
  assert.deepStrictEqual(Object.keys(native).sort(), ['package/bin/orvex', 'package/package.json']);
  assert.strictEqual(native['package/bin/orvex'].mode, 0o755);
  assert.deepStrictEqual(native['package/bin/orvex'].content, fs.readFileSync(binary));
  const platform = JSON.parse(native['package/package.json'].content);
  assert.strictEqual(platform.name, '@brimlab/cli-darwin-arm64');
  assert.strictEqual(platform.version, '1.2.3-rc.1');
  assert.deepStrictEqual([platform.os, platform.cpu], [['darwin'], ['arm64']]);
  assert.strictEqual(platform.libc, undefined);
  assert.strictEqual(platform.bin, undefined); // the command is the main package's alone
  assert.deepStrictEqual(platform.repository, source.repository); // provenance checks each
});

test('the Linux packages are for glibc alone', (t) => {
  const dir = scratch(t);
  for (const cpu of ['x64', 'arm64']) {
    const binary = path.join(dir, `orvex-${cpu}`);
    fs.writeFileSync(binary, header(`linux-${cpu}`));
    const out = path.join(dir, cpu);
    execFileSync(pack, ['1.2.3', 'linux', cpu, binary, out]);
    const files = unpack(path.join(out, `brimlab-cli-linux-${cpu}-1.2.3.tgz`), path.join(dir, `${cpu}-native`));
    const platform = JSON.parse(files['package/package.json'].content);
    assert.deepStrictEqual([platform.os, platform.cpu, platform.libc], [['linux'], [cpu], ['glibc']]);
  }
});

test('refuses bad arguments and a binary of another platform, writing nothing', (t) => {
  const dir = scratch(t);
  const file = (name, bytes) => (fs.writeFileSync(path.join(dir, name), bytes), path.join(dir, name));
  const arm = file('arm', header('linux-arm64'));
  const cases = [
    [['v1.2.3', 'linux', 'arm64', arm], /not of the form 1\.2\.3/],
    [['1.2', 'linux', 'arm64', arm], /not of the form 1\.2\.3/],
    [['1.2.3', 'win32', 'x64', arm], /no package for win32-x64; platforms: linux-x64, linux-arm64/],
    [['1.2.3', 'linux', 'x64', arm], /is for linux-arm64, not linux-x64/],
    [['1.2.3', 'darwin', 'arm64', file('mac-intel', header('darwin-x64'))], /is for darwin-x64, not darwin-arm64/],
    [['1.2.3', 'linux', 'arm64', file('script', '#!/bin/sh\n')], /neither an ELF nor a 64-bit Mach-O/],
    [['1.2.3', 'linux', 'arm64', path.join(dir, 'missing')], /is not a file/],
    [['1.2.3', 'linux', 'arm64'], /expected 5 arguments/],
  ];
  for (const [args, message] of cases) {
    const out = path.join(dir, 'out');
    const r = spawnSync(pack, args.length === 4 ? [...args, out] : args, { encoding: 'utf8' });
    assert.strictEqual(r.status, 2, args.join(' '));
    assert.match(r.stderr, message);
    assert.strictEqual(fs.existsSync(out), false, args.join(' '));
  }
});

// A Mac's terminal under Rosetta names the other CPU than the Node that npm installed for:
// the launcher takes the program of either. Run as a Mac would, in a mount namespace where
// Linux's /proc/sys/kernel/arch says nothing, with a uname that says Darwin.
test('on a Mac the launcher takes the program of the other CPU when its own is not there', (t) => {
  if (process.getuid?.() !== 0 || spawnSync('unshare', ['--version']).status !== 0) {
    t.skip('needs root and unshare for a mount namespace');
    return;
  }
  const dir = scratch(t);
  const binary = path.join(dir, 'orvex');
  fs.writeFileSync(binary, header('darwin-arm64'));
  const out = path.join(dir, 'out');
  execFileSync(pack, ['1.2.3', 'darwin', 'arm64', binary, out]);
  const files = unpack(path.join(out, 'brimlab-cli-1.2.3.tgz'), path.join(dir, 'main'));
  // A global install: PREFIX/lib/node_modules/@brimlab/cli with the x64 package nested in it.
  const cli = path.join(dir, 'prefix', 'lib', 'node_modules', '@brimlab', 'cli');
  const program = path.join(cli, 'node_modules', '@brimlab', 'cli-darwin-x64', 'bin', 'orvex');
  fs.mkdirSync(path.join(cli, 'bin'), { recursive: true });
  fs.mkdirSync(path.dirname(program), { recursive: true });
  fs.writeFileSync(path.join(cli, 'bin', 'orvex'), files['package/bin/orvex'].content, { mode: 0o755 });
  fs.writeFileSync(program, '#!/bin/sh\necho "x64 program: $*"\n', { mode: 0o755 });
  const fakes = path.join(dir, 'fakes');
  fs.mkdirSync(fakes);
  fs.writeFileSync(path.join(fakes, 'uname'), '#!/bin/sh\necho "Darwin arm64"\n', { mode: 0o755 });
  const run = (launcher) => spawnSync('unshare', ['-m', 'sh', '-c',
    'mount --bind /dev/null /proc/sys/kernel/arch 2>/dev/null; exec "$0" "$@"', launcher, '--version'],
  { encoding: 'utf8', env: { ...process.env, PATH: `${fakes}:${process.env.PATH}` } });
  const r = run(path.join(cli, 'bin', 'orvex'));
  assert.strictEqual(r.stderr, '');
  assert.strictEqual(r.stdout, 'x64 program: --version\n');
  assert.strictEqual(r.status, 0);
  // Neither there: the message names the package of the CPU uname gave.
  fs.rmSync(path.join(cli, 'node_modules'), { recursive: true });
  const missing = run(path.join(cli, 'bin', 'orvex'));
  assert.strictEqual(missing.status, 1);
  assert.match(missing.stderr, /the package @brimlab\/cli-darwin-arm64, which holds the program for darwin-arm64, is not installed/);
});
