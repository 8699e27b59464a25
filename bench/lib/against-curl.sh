# Shared by the benchmarks that time one orvex command against curl fetching the same answer
# (sourced, not run). The caller sets `root` (the repository) and `orvex` (the measured
# binary), then for each data set:
#   start_emulator SEED_FILE     starts the emulator on that seed; sets base, key and url
#   prepare PATTERN COUNT OPERATION ORVEX_ARGS...
#       runs `orvex ORVEX_ARGS` once against the emulator and checks that PATTERN occurs on
#       COUNT lines of its output; records every answer of that run and serves them from
#       memory (lib/memory-server.js), checking that orvex prints the same bytes from there;
#       keeps the body orvex sent for OPERATION, which curl posts with the same headers
#   measure LABEL URL GOALS
#       times orvex and curl against URL (the emulator's $url or the memory server's
#       $memory_url) in two passes in opposite orders, each alternating the two (RUNS runs of
#       each per pass, default 40, after three of each to warm up): the median wall time and
#       the mean CPU time; the median peak resident set size of RSS_RUNS runs of each (default
#       15, alternating, under /usr/bin/time); and unless CALLGRIND=0 the
#       instructions of one run of each under callgrind (the stable figure); then the cost
#       above curl per answer byte and each goal of GOALS with MET or MISSED.
# GOALS are words such as "wall<=1.25 cpu<=1.5 rss<=1.3 ns<=2": wall, CPU time and peak memory
# as multiples of curl's, ns the nanoseconds and ir the instructions above curl's per answer
# byte. Standard output is /dev/null for both (orvex writes its table, not a terminal).
# ORVEX_FLAGS adds flags to orvex's command line, e.g. --json.
# root and orvex come from the caller; the command lines are split into words on purpose.
# shellcheck shell=bash disable=SC2154,SC2086

work=$(mktemp -d)
emulator_pid=""
memory_pid=""
stop_servers() {
  for pid in $emulator_pid $memory_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  emulator_pid=""
  memory_pid=""
}
cleanup() {
  stop_servers
  rm -rf "$work"
}
trap cleanup EXIT

# Waits for a server's "listening URL" line in FILE and prints the URL.
listening_url() {
  for _ in $(seq 400); do
    grep -q '^listening ' "$1" 2>/dev/null && break
    sleep 0.05
  done
  sed -n 's/^listening //p' "$1"
}

start_emulator() {
  stop_servers
  node "$root/emulator/src/main.js" --port 0 --seed "$1" >"$work/emulator.out" \
    2>"$work/emulator.err" &
  emulator_pid=$!
  base="$(listening_url "$work/emulator.out")"
  for _ in $(seq 100); do
    grep -q '^api key: ' "$work/emulator.out" && break
    sleep 0.05
  done
  key="$(sed -n 's/^api key: //p' "$work/emulator.out")"
  if [ -z "$base" ] || [ -z "$key" ]; then
    echo "$0: the emulator did not start" >&2
    cat "$work/emulator.err" >&2
    exit 1
  fi
  url="$base/graphql"
  export HOME="$work/home" NO_COLOR=1 NO_PROXY='*' no_proxy='*'
  unset HTTPS_PROXY https_proxy ALL_PROXY all_proxy http_proxy
  mkdir -p "$HOME"
}

# The orvex command line against the GraphQL endpoint $1.
orvex_command() {
  echo "$orvex --api-url $1 --api-key $key $orvex_args ${ORVEX_FLAGS:-}"
}

prepare() {
  local pattern="$1" count="$2" operation="$3"
  shift 3
  orvex_args="$*"
  curl -sSf -X DELETE "$base/_emulator/requests" >/dev/null
  $(orvex_command "$url") >"$work/output.txt" 2>"$work/stderr.txt" || {
    echo "$0: orvex failed" >&2
    cat "$work/stderr.txt" >&2
    exit 1
  }
  [ "$(grep -c -- "$pattern" "$work/output.txt")" = "$count" ] || {
    echo "$0: orvex did not list $count records" >&2
    exit 1
  }
  # Every request of that run, with the emulator's answer to it.
  curl -sSf "$base/_emulator/requests" >"$work/requests.json"
  python3 - "$work" "$url" "$key" "$operation" <<'PY'
import json, sys, urllib.request

work, url, key, operation = sys.argv[1:5]
requests = [r for r in json.load(open(f"{work}/requests.json")) if r.get("path") == "/graphql"]
answers = {}
for r in requests:
    post = urllib.request.Request(url, data=r["body"].encode(), method="POST", headers={
        "Content-Type": "application/json", "Authorization": f"Bearer {key}"})
    with urllib.request.urlopen(post) as answer:
        answers[r["body"]] = answer.read().decode()
json.dump([{"request": k, "answer": v} for k, v in answers.items()],
          open(f"{work}/answers.json", "w"))
listed = [r for r in requests if r.get("operationName") == operation]
if not listed:
    sys.exit(f"no {operation} request recorded")
open(f"{work}/body.json", "w").write(listed[-1]["body"])
PY
  node "$root/bench/lib/memory-server.js" "$work/answers.json" >"$work/memory.out" \
    2>"$work/memory.err" &
  memory_pid=$!
  memory_url="$(listening_url "$work/memory.out")/graphql"
  [ "$memory_url" != /graphql ] || {
    echo "$0: the in-memory server did not start" >&2
    cat "$work/memory.err" >&2
    exit 1
  }
  $(orvex_command "$memory_url") >"$work/memory-output.txt" 2>"$work/stderr.txt" || {
    echo "$0: orvex failed against the in-memory server" >&2
    cat "$work/stderr.txt" >&2
    exit 1
  }
  cmp -s "$work/output.txt" "$work/memory-output.txt" || {
    echo "$0: orvex printed other bytes from the in-memory server" >&2
    exit 1
  }
}

measure() {
  python3 - "$1" "$2" "$3" "$work" "$key" "$(orvex_command "$2")" <<'PY'
import os, shutil, statistics, subprocess, sys, time

label, target, goals, work, key, orvex_line = sys.argv[1:7]
goals = goals.split()
commands = {
    "orvex": orvex_line.split(),
    "curl": ["curl", "-sSf", "-o", "/dev/null", "-H", "Content-Type: application/json",
             "-H", f"Authorization: Bearer {key}", "-H", "Accept:", "-H", "User-Agent:",
             "--data-binary", f"@{work}/body.json", target],
}
for argv in commands.values():
    argv[0] = shutil.which(argv[0])
quiet = [(os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0),
         (os.POSIX_SPAWN_OPEN, 2, "/dev/null", os.O_WRONLY, 0)]


def run(name):
    """One run: wall seconds and CPU seconds (user + system)."""
    start = time.perf_counter()
    pid = os.posix_spawn(commands[name][0], commands[name], os.environ, file_actions=quiet)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{name} failed during the measurement")
    return wall, usage.ru_utime + usage.ru_stime


def peak(name):
    """The peak resident set of one run in KiB. Measured by a small parent apart: a child's
    peak counts the memory of the process it was forked from, this script's too."""
    out = f"{work}/{name}.rss"
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out] + commands[name], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return int(open(out).read().split()[-1])


size = len(subprocess.run(commands["curl"][:2] + ["-o", "-"] + commands["curl"][4:],
                          check=True, capture_output=True).stdout)
runs = int(os.environ.get("RUNS", "40"))
samples = {"orvex": [], "curl": []}
# Two passes in opposite orders, each alternating the two, after a warm-up of three each.
for order in (("orvex", "curl"), ("curl", "orvex")):
    for i in range(runs + 3):
        for name in order:
            sample = run(name)
            if i >= 3:
                samples[name].append(sample)
ms = {k: statistics.median(s[0] for s in v) * 1000 for k, v in samples.items()}
cpu = {k: statistics.mean(s[1] for s in v) * 1000 for k, v in samples.items()}
peaks = {"orvex": [], "curl": []}
for _ in range(int(os.environ.get("RSS_RUNS", "15"))):
    for name in peaks:
        peaks[name].append(peak(name))
rss = {k: statistics.median(v) / 1024 for k, v in peaks.items()}
ir = {}
if os.environ.get("CALLGRIND", "1") != "0":
    for name, argv in commands.items():
        grind = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
                               + argv, capture_output=True, text=True)
        for line in grind.stderr.splitlines():
            if "Collected : " in line:
                ir[name] = int(line.split("Collected : ")[1].replace(",", ""))

ns = (ms["orvex"] - ms["curl"]) * 1e6 / size
figures = {"wall": ms["orvex"] / ms["curl"], "cpu": cpu["orvex"] / cpu["curl"],
           "rss": rss["orvex"] / rss["curl"], "ns": ns}
print(f"-- {label}: answer {size / 1e6:.2f} MB, {runs} runs of each in each of two passes")
print(f"{'client':<8} {'median ms':>10} {'x curl':>8} {'cpu ms':>8} {'x curl':>8} "
      f"{'peak MB':>9} {'x curl':>8} {'instructions':>14}")
for k in ("orvex", "curl"):
    print(f"{k:<8} {ms[k]:10.2f} {ms[k] / ms['curl']:8.2f} {cpu[k]:8.1f} "
          f"{cpu[k] / cpu['curl']:8.2f} {rss[k]:9.1f} {rss[k] / rss['curl']:8.2f} "
          f"{ir.get(k, '-'):>14}")
line = f"above curl per answer byte: {ns:.2f} ns"
if ns > 0:
    line += f" ({1e3 / ns:.0f} MB/s)"
if len(ir) == 2:
    figures["ir"] = (ir["orvex"] - ir["curl"]) / size
    line += f", {figures['ir']:.1f} instructions"
print(line)
units = {"wall": "x curl", "cpu": "x curl", "rss": "x curl", "ns": " ns/byte", "ir": " instr/byte"}
for goal in goals:
    name, bound = goal.split("<=")
    if name not in figures:
        print(f"goal {name} <= {bound}{units[name]}: not measured")
        continue
    verdict = "MET" if figures[name] <= float(bound) else "MISSED"
    print(f"goal {name} <= {bound}{units[name]}: {figures[name]:.3f} {verdict}")
PY
}
