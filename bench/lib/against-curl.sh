# Shared by the benchmarks that time one orvex command against curl fetching the same answer
# from the emulator (sourced, not run). The caller sets `root` (the repository) and `orvex`
# (the measured binary), then:
#   start_emulator SEED_FILE     starts the emulator on that seed; sets base, key and url
#   against_curl NAME OPERATION PATTERN COUNT ORVEX_ARGS...
# runs `orvex ORVEX_ARGS` once, checks that PATTERN occurs on COUNT lines of its output, and
# times it against curl posting the body orvex sent for OPERATION (as the emulator recorded
# it) with the same headers: the median times of two hyperfine passes in opposite orders
# (RUNS runs each, default 40), their mean CPU time, and the median peak resident set size of
# RSS_RUNS runs each (default 15). Standard output is /dev/null for both (orvex writes its
# table, not a terminal). ORVEX_FLAGS adds flags to orvex's command line, e.g. --json.
# root and orvex come from the caller; the command lines are split into words on purpose.
# shellcheck shell=bash disable=SC2154,SC2086

work=$(mktemp -d)
emulator_pid=""
cleanup() {
  [ -z "$emulator_pid" ] || kill "$emulator_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_emulator() {
  node "$root/emulator/src/main.js" --port 0 --seed "$1" >"$work/emulator.out" \
    2>"$work/emulator.err" &
  emulator_pid=$!
  for _ in $(seq 200); do
    [ "$(wc -l <"$work/emulator.out")" -ge 2 ] && break
    sleep 0.05
  done
  base="$(sed -n 's/^listening //p' "$work/emulator.out")"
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

against_curl() {
  local name="$1" operation="$2" pattern="$3" count="$4"
  shift 4
  local orvex_cmd="$orvex --api-url $url --api-key $key $* ${ORVEX_FLAGS:-}"

  # One run of each must succeed before they are timed; curl sends exactly what orvex sent.
  $orvex_cmd >"$work/output.txt" 2>"$work/stderr.txt" || {
    echo "$0: orvex failed" >&2
    cat "$work/stderr.txt" >&2
    exit 1
  }
  [ "$(grep -c -- "$pattern" "$work/output.txt")" = "$count" ] || {
    echo "$0: orvex did not list $count $name" >&2
    exit 1
  }
  curl -sSf "$base/_emulator/requests?operation=$operation" |
    python3 -c 'import json, sys; sys.stdout.write(json.load(sys.stdin)[-1]["body"])' \
      >"$work/body.json"
  local curl_cmd="curl -sSf -o /dev/null -H 'Content-Type: application/json' -H 'Authorization: Bearer $key'
    -H 'Accept:' -H 'User-Agent:' --data-binary @$work/body.json $url"
  curl_cmd="${curl_cmd//$'\n'/}"
  local bytes
  bytes=$(eval "${curl_cmd/-o \/dev\/null/-o -}" | wc -c)

  local runs="${RUNS:-40}"
  hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/pass1.json" \
    -n orvex "$orvex_cmd" -n curl "$curl_cmd" >/dev/null
  hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/pass2.json" \
    -n curl "$curl_cmd" -n orvex "$orvex_cmd" >/dev/null

  # Peak resident set size in KiB, one line per run.
  rm -f "$work/orvex.rss" "$work/curl.rss"
  for _ in $(seq "${RSS_RUNS:-15}"); do
    /usr/bin/time -f %M -a -o "$work/orvex.rss" $orvex_cmd >/dev/null 2>&1
    eval "/usr/bin/time -f %M -a -o $work/curl.rss $curl_cmd"
  done

  python3 - "$bytes" "$work" <<'PY'
import json, statistics, sys

size, work = int(sys.argv[1]), sys.argv[2]
times, cpu = {}, {}
for name in ("pass1", "pass2"):
    for result in json.load(open(f"{work}/{name}.json"))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
        cpu.setdefault(result["command"], []).append(result["user"] + result["system"])
ms = {k: statistics.median(v) * 1000 for k, v in times.items()}
cpu = {k: statistics.mean(v) * 1000 for k, v in cpu.items()}
rss = {k: statistics.median(int(line) for line in open(f"{work}/{k}.rss")) / 1024
       for k in ("orvex", "curl")}
print(f"answer: {size / 1e6:.2f} MB")
print(f"cpu ms (user+sys): orvex {cpu['orvex']:.1f}, curl {cpu['curl']:.1f}, "
      f"x curl {cpu['orvex'] / cpu['curl']:.2f}")
print(f"{'client':<8} {'median ms':>10} {'x curl':>8} {'peak MB':>9} {'x curl':>8}")
for k in ("orvex", "curl"):
    print(f"{k:<8} {ms[k]:10.2f} {ms[k] / ms['curl']:8.2f} {rss[k]:9.1f} {rss[k] / rss['curl']:8.2f}")
PY
}
