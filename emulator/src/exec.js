'use strict';
// Remote commands. The emulator never runs anything on the host: a command line goes to a
// small simulated shell with a fake file system per service. It knows quoting, $VARS,
// `;`, `&&`, `||`, redirections to files and to standard error, and a handful of commands
// (echo, printf, env, printenv, pwd, cd, true, false, exit, cat, ls, mkdir, rm, whoami,
// hostname, uname, date, sleep, id, sh -c). Anything else is "command not found" with
// status 127, as a real shell answers.

const { platformError, stableHex, quote } = require('./util');
const { SUCCESS } = require('./services');

const MAX_OUTPUT = 1 << 20;

// ------------------------------------------------------------------ file system

function defaultFiles(state, svc) {
  const files = {
    '/etc/hostname': `${svc.name}-${stableHex(5, svc.id, 'pod')}\n`,
    '/etc/os-release': 'PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"\nNAME="Debian GNU/Linux"\nVERSION_ID="12"\nID=debian\n',
    '/var/log/app.log': svc.logs.RUNTIME.slice(-20).map((e) => `${e.timestamp} ${e.level.toUpperCase()} ${e.message}\n`).join(''),
    '/tmp/.keep': '',
  };
  if (svc.source === 'repo') {
    files['/app/package.json'] = `${JSON.stringify({ name: svc.name, version: '1.0.0', private: true, scripts: { start: 'node server.js' } }, null, 2)}\n`;
    files['/app/server.js'] = `const http = require('http');\nhttp.createServer((req, res) => res.end('ok')).listen(process.env.PORT || 8080);\n`;
    files['/app/README.md'] = `# ${svc.name}\n`;
  }
  return files;
}

function fileSystem(state, svc) {
  if (!svc.fs) svc.fs = { ...defaultFiles(state, svc), ...(svc.files || {}) };
  return svc.fs;
}

function normalisePath(cwd, path) {
  const parts = (path.startsWith('/') ? path : `${cwd}/${path}`).split('/');
  const out = [];
  for (const p of parts) {
    if (p === '' || p === '.') continue;
    if (p === '..') out.pop();
    else out.push(p);
  }
  return `/${out.join('/')}`;
}

function isDir(fs, path) {
  if (path === '/') return true;
  const prefix = `${path}/`;
  return Object.keys(fs).some((f) => f.startsWith(prefix));
}

function listDir(fs, path) {
  const prefix = path === '/' ? '/' : `${path}/`;
  const names = new Set();
  for (const f of Object.keys(fs)) {
    if (f.startsWith(prefix)) names.add(f.slice(prefix.length).split('/')[0]);
  }
  return [...names].filter((n) => n !== '').sort();
}

// ------------------------------------------------------------------ parsing

// Splits a command line into words and operators. Words keep track of which characters
// were quoted so that variables are expanded only where a shell would expand them.
function tokenize(line) {
  const tokens = [];
  let i = 0;
  let word = null;
  const push = () => {
    if (word !== null) tokens.push({ type: 'word', parts: word });
    word = null;
  };
  const add = (text, quoted) => {
    if (word === null) word = [];
    const last = word[word.length - 1];
    if (last && last.quoted === quoted && quoted === 'none') last.text += text;
    else word.push({ text, quoted });
  };
  while (i < line.length) {
    const c = line[i];
    if (c === ' ' || c === '\t' || c === '\n') {
      push();
      i++;
    } else if (c === "'") {
      const end = line.indexOf("'", i + 1);
      if (end < 0) throw new SyntaxError('unterminated quoted string');
      add(line.slice(i + 1, end), 'single');
      i = end + 1;
    } else if (c === '"') {
      let j = i + 1;
      let text = '';
      while (j < line.length && line[j] !== '"') {
        if (line[j] === '\\' && j + 1 < line.length && '"\\$`'.includes(line[j + 1])) {
          text += line[j] + line[j + 1];
          j += 2;
        } else {
          text += line[j++];
        }
      }
      if (j >= line.length) throw new SyntaxError('unterminated quoted string');
      add(text, 'double');
      i = j + 1;
    } else if (c === '\\') {
      add(line[i + 1] || '', 'single');
      i += 2;
    } else if (line.startsWith('&&', i) || line.startsWith('||', i) || line.startsWith('>>', i)) {
      push();
      tokens.push({ type: 'op', op: line.slice(i, i + 2) });
      i += 2;
    } else if (line.startsWith('2>&1', i) || line.startsWith('1>&2', i)) {
      push();
      tokens.push({ type: 'op', op: line.slice(i, i + 4) });
      i += 4;
    } else if (line.startsWith('>&2', i)) {
      push();
      tokens.push({ type: 'op', op: '>&2' });
      i += 3;
    } else if (c === ';' || c === '>' || c === '|' || c === '<' || c === '&') {
      push();
      tokens.push({ type: 'op', op: c });
      i++;
    } else {
      add(c, 'none');
      i++;
    }
  }
  push();
  return tokens;
}

function expand(parts, env, lastStatus) {
  return parts
    .map(({ text, quoted }) => {
      if (quoted === 'single') return text;
      let out = text.replace(/\$(\?|\{([A-Za-z_][A-Za-z0-9_]*)\}|([A-Za-z_][A-Za-z0-9_]*))/g, (_, all, braced, bare) =>
        all === '?' ? String(lastStatus) : env[braced || bare] ?? '',
      );
      if (quoted === 'double') out = out.replace(/\\(["\\$`])/g, '$1');
      return out;
    })
    .join('');
}

// ------------------------------------------------------------------ commands

class Shell {
  constructor(state, svc) {
    this.state = state;
    this.svc = svc;
    this.fs = fileSystem(state, svc);
    this.cwd = svc.source === 'repo' ? '/app' : '/';
    const port = svc.ports[0];
    this.env = {
      PATH: '/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin',
      HOME: '/root',
      HOSTNAME: this.fs['/etc/hostname'].trim(),
      ...(port ? { PORT: String(port.port) } : {}),
      ...Object.fromEntries(svc.envVars.map((e) => [e.key, e.value])),
    };
    this.stdout = '';
    this.stderr = '';
    this.status = 0;
    this.exited = false;
  }

  run(line) {
    let tokens;
    try {
      tokens = tokenize(line);
    } catch (e) {
      this.stderr += `sh: 1: Syntax error: ${e.message}\n`;
      return 2;
    }
    // Split into commands joined by ; && ||.
    let current = [];
    let connector = ';';
    const commands = [];
    for (const t of tokens) {
      if (t.type === 'op' && [';', '&&', '||'].includes(t.op)) {
        commands.push({ connector, tokens: current });
        connector = t.op;
        current = [];
      } else {
        current.push(t);
      }
    }
    commands.push({ connector, tokens: current });
    for (const { connector: c, tokens: ts } of commands) {
      if (this.exited) break;
      if (ts.length === 0) continue;
      if (c === '&&' && this.status !== 0) continue;
      if (c === '||' && this.status === 0) continue;
      this.status = this.simple(ts);
    }
    return this.status;
  }

  // One command with its redirections.
  simple(tokens) {
    const words = [];
    let toStderr = false;
    let mergeErr = false;
    let target = null;
    let append = false;
    for (let i = 0; i < tokens.length; i++) {
      const t = tokens[i];
      if (t.type === 'word') {
        words.push(expand(t.parts, this.env, this.status));
      } else if (t.op === '>&2' || t.op === '1>&2') {
        toStderr = true;
      } else if (t.op === '2>&1') {
        mergeErr = true;
      } else if (t.op === '>' || t.op === '>>') {
        const next = tokens[++i];
        if (!next || next.type !== 'word') {
          this.stderr += 'sh: 1: Syntax error: redirection without a file\n';
          return 2;
        }
        target = normalisePath(this.cwd, expand(next.parts, this.env, this.status));
        append = t.op === '>>';
      } else {
        this.stderr += `sh: 1: ${t.op}: not supported by this shell\n`;
        return 2;
      }
    }
    if (words.length === 0) return 0;
    const out = { stdout: '', stderr: '' };
    const status = this.command(words, out);
    let text = out.stdout;
    let err = out.stderr;
    if (mergeErr) {
      text += err;
      err = '';
    }
    if (toStderr) {
      err += text;
      text = '';
    }
    if (target !== null) {
      if (isDir(this.fs, target)) {
        this.stderr += `sh: 1: cannot create ${target}: Is a directory\n`;
        return 2;
      }
      this.fs[target] = (append ? this.fs[target] || '' : '') + text;
      text = '';
    }
    this.stdout += text;
    this.stderr += err;
    if (this.stdout.length > MAX_OUTPUT) this.stdout = this.stdout.slice(0, MAX_OUTPUT);
    return status;
  }

  command([name, ...args], out) {
    const fs = this.fs;
    switch (name) {
      case 'echo': {
        let newline = true;
        if (args[0] === '-n') {
          newline = false;
          args.shift();
        }
        out.stdout += args.join(' ') + (newline ? '\n' : '');
        return 0;
      }
      case 'printf': {
        if (args.length === 0) {
          out.stderr += 'printf: usage: printf format [arguments]\n';
          return 2;
        }
        const [format, ...rest] = args;
        let k = 0;
        out.stdout += format
          .replace(/%[sd]/g, () => rest[k++] ?? '')
          .replace(/\\n/g, '\n')
          .replace(/\\t/g, '\t');
        return 0;
      }
      case 'env':
        if (args.length) {
          out.stderr += `env: '${args[0]}': No such file or directory\n`;
          return 127;
        }
        out.stdout += Object.entries(this.env).map(([k, v]) => `${k}=${v}\n`).join('');
        return 0;
      case 'printenv':
        if (args.length === 0) return this.command(['env'], out);
        if (!(args[0] in this.env)) return 1;
        out.stdout += `${this.env[args[0]]}\n`;
        return 0;
      case 'pwd':
        out.stdout += `${this.cwd}\n`;
        return 0;
      case 'cd': {
        const dir = normalisePath(this.cwd, args[0] || this.env.HOME);
        if (!isDir(fs, dir)) {
          out.stderr += `sh: 1: cd: can't cd to ${args[0]}\n`;
          return 2;
        }
        this.cwd = dir;
        return 0;
      }
      case 'true':
      case ':':
        return 0;
      case 'false':
        return 1;
      case 'exit': {
        const code = args.length ? parseInt(args[0], 10) : this.status;
        if (Number.isNaN(code)) {
          out.stderr += `sh: 1: exit: Illegal number: ${args[0]}\n`;
          this.exited = true;
          return 2;
        }
        this.exited = true;
        return ((code % 256) + 256) % 256;
      }
      case 'cat': {
        let status = 0;
        for (const a of args) {
          const path = normalisePath(this.cwd, a);
          if (path in fs) out.stdout += fs[path];
          else if (isDir(fs, path)) {
            out.stderr += `cat: ${a}: Is a directory\n`;
            status = 1;
          } else {
            out.stderr += `cat: ${a}: No such file or directory\n`;
            status = 1;
          }
        }
        return status;
      }
      case 'ls': {
        const flags = args.filter((a) => a.startsWith('-')).join('');
        const paths = args.filter((a) => !a.startsWith('-'));
        const long = flags.includes('l');
        const all = flags.includes('a');
        let status = 0;
        for (const a of paths.length ? paths : ['.']) {
          const path = normalisePath(this.cwd, a);
          if (path in fs) {
            out.stdout += long ? `-rw-r--r-- 1 root root ${String(fs[path].length).padStart(6)} Jan  6 09:00 ${a}\n` : `${a}\n`;
          } else if (isDir(fs, path)) {
            let names = listDir(fs, path);
            if (!all) names = names.filter((n) => !n.startsWith('.'));
            if (paths.length > 1) out.stdout += `${a}:\n`;
            for (const n of names) {
              const full = normalisePath(path, n);
              if (!long) out.stdout += `${n}\n`;
              else if (full in fs) out.stdout += `-rw-r--r-- 1 root root ${String(fs[full].length).padStart(6)} Jan  6 09:00 ${n}\n`;
              else out.stdout += `drwxr-xr-x 2 root root   4096 Jan  6 09:00 ${n}\n`;
            }
          } else {
            out.stderr += `ls: cannot access '${a}': No such file or directory\n`;
            status = 2;
          }
        }
        return status;
      }
      case 'mkdir':
        for (const a of args.filter((x) => !x.startsWith('-'))) fs[`${normalisePath(this.cwd, a)}/.keep`] = '';
        return 0;
      case 'rm': {
        let status = 0;
        for (const a of args.filter((x) => !x.startsWith('-'))) {
          const path = normalisePath(this.cwd, a);
          if (path in fs) delete fs[path];
          else {
            out.stderr += `rm: cannot remove '${a}': No such file or directory\n`;
            status = 1;
          }
        }
        return status;
      }
      case 'whoami':
        out.stdout += 'root\n';
        return 0;
      case 'id':
        out.stdout += 'uid=0(root) gid=0(root) groups=0(root)\n';
        return 0;
      case 'hostname':
        out.stdout += `${this.env.HOSTNAME}\n`;
        return 0;
      case 'uname':
        out.stdout += args.includes('-a') ? `Linux ${this.env.HOSTNAME} 6.1.0 #1 SMP x86_64 GNU/Linux\n` : 'Linux\n';
        return 0;
      case 'date':
        out.stdout += `${new Date(this.state.clock.nowMs()).toUTCString()}\n`;
        return 0;
      case 'sleep':
        return 0;
      case 'sh':
      case 'bash':
        if (args[0] === '-c') {
          // sh -c takes the next word as the script; the words after it become $0, $1 ...
          // A client that joins words with blanks therefore loses their grouping, exactly
          // as with a real shell.
          const inner = new Shell(this.state, this.svc);
          inner.cwd = this.cwd;
          inner.env = { ...this.env };
          inner.run(args[1] || '');
          out.stdout += inner.stdout;
          out.stderr += inner.stderr;
          return inner.status;
        }
        out.stderr += `${name}: interactive shells are not available: pass a command with -c\n`;
        return 2;
      default:
        if (name.includes('/') && normalisePath(this.cwd, name) in fs) {
          out.stderr += `sh: 1: ${name}: Permission denied\n`;
          return 126;
        }
        out.stderr += `sh: 1: ${name}: not found\n`;
        return 127;
    }
  }
}

function runCommand(state, svc, line) {
  const shell = new Shell(state, svc);
  const exitCode = shell.run(line);
  return { exitCode, stdout: shell.stdout, stderr: shell.stderr };
}

const resolvers = {
  Query: {
    serviceExec(_, args, { state, user }) {
      const svc = state.findService(user, args);
      if (!SUCCESS.includes(svc.status.toLowerCase())) {
        throw platformError(`service ${quote(svc.name)} is not running (status: ${svc.status})`, 'FAILED_PRECONDITION');
      }
      if (String(args.command).trim() === '') throw platformError('command is required');
      return runCommand(state, svc, args.command);
    },
  },
};

module.exports = { resolvers };
