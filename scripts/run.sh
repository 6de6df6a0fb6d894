#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it.
# Unless VELOMIRA_API_URL names a web service, a local demo service is started
# on 127.0.0.1 with a demo rider and a small ride catalogue, and the
# application runs with settings, data and cache of its own in the demo
# folder (VELOMIRA_DEMO_DIR, default build-app/demo), so a rider's real
# profile is never touched.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build-app}"
bash "$root/scripts/install-deps.sh"
# The demo service is built from the test tree; the tests' cut points stay out
# of the program.
if [ -f "$build_dir/CMakeCache.txt" ] && { grep -q '^VELOMIRA_BUILD_TESTS:BOOL=OFF' "$build_dir/CMakeCache.txt" \
    || grep -q '^VELOMIRA_CUT_POINTS:BOOL=ON' "$build_dir/CMakeCache.txt"; }; then
  cmake -DVELOMIRA_BUILD_TESTS=ON -DVELOMIRA_CUT_POINTS=OFF "$build_dir" >/dev/null
fi
CMAKE_ARGS="${CMAKE_ARGS:-} -DVELOMIRA_BUILD_TESTS=ON -DVELOMIRA_BUILD_BENCH=OFF -DVELOMIRA_CUT_POINTS=OFF" \
  BUILD_DIR="$build_dir" bash "$root/scripts/build.sh" velomira velomira_demoservice

if [ -n "${VELOMIRA_API_URL:-}" ]; then
  echo "run.sh: using the web service at $VELOMIRA_API_URL (VELOMIRA_API_URL is set); no demo service"
  exec "$build_dir/app/velomira" "$@"
fi

demo="${VELOMIRA_DEMO_DIR:-$build_dir/demo}"
mkdir -p "$demo/config" "$demo/data" "$demo/cache" "$demo/home/Documents"
export XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data" XDG_CACHE_HOME="$demo/cache"
# The data folder lives under the documents folder, which the desktop names here.
echo "XDG_DOCUMENTS_DIR=\"$demo/home/Documents\"" >"$XDG_CONFIG_HOME/user-dirs.dirs"

# The demo service makes its videos and pictures once (about a minute the
# first time), then answers on a port of its own. It stores the demo key and
# its own addresses where a deployment keeps them; the application's own
# settings start empty, so the first start is a fresh installation.
# service.port names the port of a demo service that answers, and the process
# of that service on its second line. A second run.sh beside a first names its
# own service while it runs; whichever ends leaves the file naming a service
# still running, or no file.
port_file="$demo/service.port"
own_port_file="$demo/service.port.$$"
previous_port="" previous_pid=""
if [ -s "$port_file" ]; then
  { read -r previous_port; read -r previous_pid; } <"$port_file" || true
fi
rm -f "$own_port_file"
[ -d "$demo/videos" ] || echo "run.sh: making the demo videos and pictures (once)"
"$build_dir/tests/support/web/velomira_demoservice" "$root/tests/support/web/demo/answers" "$demo" \
  >"$own_port_file" 2>"$demo/service.log" &
service_pid=$!
port=""
# name_port PORT PID: service.port names that service, written whole at once.
name_port() {
  printf '%s\n%s\n' "$1" "$2" >"$port_file.tmp.$$" && mv -f "$port_file.tmp.$$" "$port_file"
}
end_service() {
  kill "$service_pid" 2>/dev/null || true
  # Reaped before this run ends: until then it still answers to kill -0, and a
  # run beside this one would name it again in service.port as it ends.
  wait "$service_pid" 2>/dev/null || true
  rm -f "$own_port_file" "$port_file.tmp.$$"
  if [ -n "$port" ] && [ "$(head -n1 "$port_file" 2>/dev/null)" = "$port" ]; then
    if [ -n "$previous_pid" ] && kill -0 "$previous_pid" 2>/dev/null; then
      name_port "$previous_port" "$previous_pid"
    else
      rm -f "$port_file"
    fi
  fi
}
trap end_service EXIT
while [ ! -s "$own_port_file" ] && kill -0 "$service_pid" 2>/dev/null; do
  sleep 0.2
done
if [ ! -s "$own_port_file" ]; then
  echo "run.sh: the demo service did not start; see $demo/service.log" >&2
  exit 1
fi
port="$(head -n1 "$own_port_file")"
name_port "$port" "$service_pid"
export VELOMIRA_API_URL="http://127.0.0.1:$port"
echo "run.sh: demo web service on $VELOMIRA_API_URL (set VELOMIRA_API_URL to use another service)"
echo "run.sh: demo settings, data and cache in $demo"
# Signing in opens the demo service's sign-in page, which this answers itself.
export PATH="$root/tests/support/web/demo/browser:$PATH"
"$build_dir/app/velomira" "$@" &
app_pid=$!
trap 'kill "$app_pid" 2>/dev/null || true' INT TERM
set +e
wait "$app_pid"
status=$?
# A signal ends the first wait early; the application's own exit status follows.
if kill -0 "$app_pid" 2>/dev/null; then
  wait "$app_pid"
  status=$?
fi
exit "$status"
