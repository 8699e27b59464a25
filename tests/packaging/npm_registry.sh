# Sourced by tests/packaging/npm_test and bench/npm-startup: a throwaway local npm registry
# (verdaccio, from tests/packaging/node_modules) holding the npm packages of releases made
# into $ORVEX_PACKAGING_DIR/VERSION/, and npm pointed at it through npm's own environment
# variables alone, every file of it under one temporary folder.
#
#   npm_registry_missing          prints why the registry cannot run here (nothing: it can)
#   npm_registry_start WORK       starts it, exports the npm_config_* settings
#   npm_registry_stop             stops it (for the caller's EXIT trap)
#   npm_publish_release VERSION   publishes the platform package, then the main one
#   npm_install_global PREFIX ARGS...   npm install -g ARGS into PREFIX

npm_registry_tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
npm_registry_pid=""

npm_registry_missing() {
  local tool
  for tool in node npm; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; return; }
  done
  [ -f "$npm_registry_tools/node_modules/verdaccio/package.json" ] ||
    echo "verdaccio is not installed in $npm_registry_tools/node_modules (run scripts/setup)"
}

# Node's names for this machine, as the platform packages are named: linux-x64, ...
npm_platform() {
  node -p 'process.platform + "-" + process.arch'
}

npm_registry_start() {
  local work=$1 dir="$1/registry" i
  mkdir -p "$dir"
  node "$npm_registry_tools/registry.js" "$dir" >"$dir/out" 2>"$dir/err" &
  npm_registry_pid=$!
  for ((i = 0; i < 300; i++)); do
    grep -q '^listening ' "$dir/out" && break
    kill -0 "$npm_registry_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '^listening ' "$dir/out"; then
    echo "the local npm registry did not start:" >&2
    cat "$dir/err" >&2
    return 1
  fi
  npm_config_registry="$(sed -n 's/^listening //p' "$dir/out")"
  export npm_config_registry
  export npm_config_userconfig="$dir/npmrc" npm_config_cache="$work/npm-cache"
  # Nothing that would reach past the local registry, nothing said that is not asked for.
  export npm_config_update_notifier=false npm_config_audit=false npm_config_fund=false
  export npm_config_loglevel=error
}

npm_registry_stop() {
  if [ -n "$npm_registry_pid" ]; then
    kill "$npm_registry_pid" 2>/dev/null || true
    wait "$npm_registry_pid" 2>/dev/null || true
    npm_registry_pid=""
  fi
}

# The path of one of a release's npm tarballs (brimlab-cli-VERSION.tgz or
# brimlab-cli-OS-CPU-VERSION.tgz), in the release folder or one folder below it.
npm_tarball() {
  local version=$1 name=$2 found
  found="$(find "$ORVEX_PACKAGING_DIR/$version" -maxdepth 2 -name "$name" -print -quit)"
  [ -n "$found" ] || { echo "no $name in $ORVEX_PACKAGING_DIR/$version" >&2; return 1; }
  echo "$found"
}

# The platform package goes first, so that the main package never names a version of it
# that the registry does not have.
npm_publish_release() {
  local version=$1 platform main
  platform="$(npm_tarball "$version" "brimlab-cli-$(npm_platform)-$version.tgz")" || return 1
  main="$(npm_tarball "$version" "brimlab-cli-$version.tgz")" || return 1
  npm publish --ignore-scripts "$platform" && npm publish --ignore-scripts "$main"
}

npm_install_global() {
  local prefix=$1
  shift
  npm_config_prefix="$prefix" npm install --global "$@"
}
