# shellcheck shell=bash disable=SC2034  # the variables set here are for the checks that source it
# Sourced by the packaging checks: where the fixture's artifacts are, the platform's names, a
# temporary folder removed at exit, and the emulator for `update`.
set -euo pipefail

: "${ORVEX_PACKAGING_DIR:?run through ctest, or set it as tests/packaging/CMakeLists.txt does}"
source_dir="${ORVEX_SOURCE_DIR:?}"
old="${ORVEX_OLD_VERSION:?}"
new="${ORVEX_NEW_VERSION:?}"
check="$(basename "$0")"

fail() {
  echo "$check: FAIL: $*" >&2
  exit 1
}
skip() {
  echo "$check: SKIP: $*" >&2
  exit 77
}
need() {
  for tool in "$@"; do command -v "$tool" >/dev/null || skip "$tool is not installed"; done
}

case "$(uname -s)" in Linux) os=linux ;; Darwin) os=darwin ;; *) skip "no release for $(uname -s)" ;; esac
case "$(uname -m)" in x86_64 | amd64) cpu=x64 ;; aarch64 | arm64) cpu=arm64 ;; *) skip "no release for $(uname -m)" ;; esac

tmp="$(mktemp -d)"
emulator_pid=""
cleanup() {
  if [ -n "$emulator_pid" ]; then kill "$emulator_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# Starts the emulator on a free loopback port; sets emulator_url.
start_emulator() {
  need node
  node "${ORVEX_EMULATOR_MAIN:?}" --port 0 >"$tmp/emulator.out" 2>"$tmp/emulator.err" &
  emulator_pid=$!
  for _ in $(seq 100); do
    emulator_url="$(sed -n 's/^listening //p' "$tmp/emulator.out")"
    [ -n "$emulator_url" ] && return 0
    kill -0 "$emulator_pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "the emulator did not start: $(cat "$tmp/emulator.err")"
}

# The highest GLIBC_ symbol version a binary asks for.
glibc_needed() {
  objdump -T "$1" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -V | tail -n 1
}
