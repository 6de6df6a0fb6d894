#!/usr/bin/env bash
# Runs scripts/run.sh over a stand-in build (a demo service that prints a port
# and waits, a program that ends when the test says so) and checks what the
# demo folder's service.port names as a second run comes and goes: a port
# whose service still runs, or no file at all.
set -euo pipefail
source_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

root="$work/root"
mkdir -p "$root/scripts" "$root/tests/support/web/demo/answers" "$root/tests/support/web/demo/browser"
cp "$source_root/scripts/run.sh" "$root/scripts/"
printf '#!/usr/bin/env bash\nexit 0\n' >"$root/scripts/install-deps.sh"
printf '#!/usr/bin/env bash\nexit 0\n' >"$root/scripts/build.sh"
build="$work/build-app"
mkdir -p "$build/tests/support/web" "$build/app"
# The demo service: its port is its process number moved up, then it waits to
# be ended, and takes a moment to end, as a loaded machine makes any process do.
cat >"$build/tests/support/web/velomira_demoservice" <<'STUB'
#!/usr/bin/env bash
echo "$((20000 + $$ % 30000))"
sleep 600 &
waiting=$!
trap 'sleep 0.3; kill "$waiting"; exit 0' TERM
wait
STUB
# The program: ends once the file HOLD names exists, at once without HOLD.
cat >"$build/app/velomira" <<'STUB'
#!/usr/bin/env bash
if [ -n "${HOLD:-}" ]; then
    while [ ! -e "$HOLD" ]; do sleep 0.05; done
fi
exit 0
STUB
chmod +x "$build/tests/support/web/velomira_demoservice" "$build/app/velomira"
demo="$work/demo"
mkdir -p "$demo/videos"
port_file="$demo/service.port"
export BUILD_DIR="$build" VELOMIRA_DEMO_DIR="$demo"
unset VELOMIRA_API_URL

failed=0
fail() {
    failed=$((failed + 1))
    echo "FAIL: $1"
}
# until_true COMMAND...: waits until the command succeeds (at most a minute).
until_true() {
    local tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ "$tries" -lt 1200 ] || return 1
        sleep 0.05
    done
}
named_port() { head -n1 "$port_file" 2>/dev/null || true; }
named_pid() { sed -n 2p "$port_file" 2>/dev/null || true; }
names_a_port() { [ -n "$(named_port)" ]; }
names_other_than() { names_a_port && [ "$(named_port)" != "$1" ]; }
# names_live: the file names a port whose service still runs.
names_live() {
    local pid
    pid=$(named_pid)
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null
}
# start_run HOLD LOG: one run.sh in the background, its process in $run_pid.
start_run() {
    HOLD="$1" bash "$root/scripts/run.sh" >"$2" 2>&1 &
    run_pid=$!
    pids+=("$run_pid")
}

# A second run that ends at once, beside a first that goes on.
start_run "$work/release-first" "$work/first.log"
first=$run_pid
until_true names_a_port || fail "the first run named no port"
first_port=$(named_port)
first_service=$(named_pid)
HOLD="" bash "$root/scripts/run.sh" >"$work/second.log" 2>&1 || fail "the second run failed: $(cat "$work/second.log")"
[ "$(named_port)" = "$first_port" ] || fail "after a second run ended, service.port names '$(named_port)', not the first run's $first_port"
names_live || fail "after a second run ended, service.port names a service that no longer runs"
touch "$work/release-first"
wait "$first" || fail "the first run failed: $(cat "$work/first.log")"
[ ! -e "$port_file" ] || fail "after the last run ended, service.port still names '$(named_port)'"
kill -0 "$first_service" 2>/dev/null && fail "the first run left its demo service running"

# The first run ends while a second goes on.
start_run "$work/release-third" "$work/third.log"
third=$run_pid
until_true names_a_port || fail "the third run named no port"
third_port=$(named_port)
start_run "$work/release-fourth" "$work/fourth.log"
fourth=$run_pid
until_true names_other_than "$third_port" || fail "the fourth run named no port of its own"
fourth_port=$(named_port)
touch "$work/release-third"
wait "$third" || fail "the third run failed: $(cat "$work/third.log")"
[ "$(named_port)" = "$fourth_port" ] || fail "after the first of two runs ended, service.port names '$(named_port)', not the running $fourth_port"
names_live || fail "after the first of two runs ended, service.port names a service that no longer runs"
touch "$work/release-fourth"
wait "$fourth" || fail "the fourth run failed: $(cat "$work/fourth.log")"
[ ! -e "$port_file" ] || fail "after both runs ended, service.port still names '$(named_port)'"
leftovers=$(find "$demo" -maxdepth 1 -name 'service.port*' | wc -l)
[ "$leftovers" -eq 0 ] || fail "runs left $leftovers port files in the demo folder"

if [ "$failed" -gt 0 ]; then
    echo "$failed checks failed"
    exit 1
fi
echo "run.sh and service.port: all checks passed"
