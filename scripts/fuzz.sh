#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own, seeds each corpus
# from the tests' fixtures and runs every target for a while.
#
# Usage: scripts/fuzz.sh [seconds per target]   (default 20; 0 runs each
#        target once over its seeds only, as the test command does)
#   FUZZ_BUILD_DIR   build folder (default: build-fuzz; build-fuzz-seeds for 0)
#   FUZZ_JOBS        targets run at once (default 3)
#   BUILD_JOBS       compile jobs (default: nproc)
#   FUZZ_TARGETS     space-separated subset of targets to run (default: all)
# Exits non-zero when a target found a crash, a leak, a time-out or ran out
# of memory; the inputs are kept under <build folder>/fuzz-run/artifacts/.
# Each finding becomes a unit test of the reader and a fix.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/apt-get.sh"
seconds="${1:-20}"
if [ "$seconds" -gt 0 ]; then
  build_dir="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
  flags="-O2 -g -DNDEBUG"
  coverage=ON
else
  # One pass over the seeds needs no optimiser, no more debug information
  # than the line tables of a sanitizer's report and no coverage counters
  # (nothing is mutated; the sanitizers still check every seed): in a folder
  # of its own, so that fuzzing for real keeps its optimised build. -O1
  # compiles this tree nearly twice as slowly as -O0 under the sanitizers,
  # far more than it saves on the one pass.
  build_dir="${FUZZ_BUILD_DIR:-$root/build-fuzz-seeds}"
  flags="-O0 -gline-tables-only -DNDEBUG"
  coverage=OFF
fi
jobs="${FUZZ_JOBS:-3}"

# clang and its libFuzzer/sanitizer runtimes; the normal build needs neither.
packages=(clang-14 libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${missing[*]}"
  apt_get update
  apt_get install -y --no-install-recommends "${missing[@]}"
fi

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/velomira-ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Precompiled headers are made during the build and change the defines and
# times a file sees; these let ccache keep caching the files that use them.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

# Configured again where a folder made before has other settings.
if [ ! -f "$build_dir/build.ninja" ] || ! grep -qs "^VELOMIRA_FUZZ_COVERAGE:BOOL=$coverage\$" \
    "$build_dir/CMakeCache.txt"; then
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DVELOMIRA_BUILD_FUZZERS=ON \
    -DVELOMIRA_FUZZ_COVERAGE="$coverage" -DVELOMIRA_BUILD_TESTS=OFF -DVELOMIRA_BUILD_BENCH=OFF
fi
cmake --build "$build_dir" -j "${BUILD_JOBS:-$(nproc)}" --target velomira_fuzzers

targets=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  for source in "$root"/fuzz/fuzz_*.cpp; do
    name="$(basename "$source" .cpp)"
    [ "$name" = fuzz_seeds ] || targets+=("$name")
  done
fi

run="$build_dir/fuzz-run"
mkdir -p "$run/corpus" "$run/artifacts" "$run/logs"
seeds="$(mktemp -d)"
trap 'rm -rf "$seeds"' EXIT
QT_QPA_PLATFORM=offscreen "$build_dir/fuzz/fuzz_seeds" "$seeds"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

run_target() {
  local name="$1"
  mkdir -p "$run/corpus/$name" "$run/artifacts/$name"
  [ -d "$seeds/$name" ] && cp -n "$seeds/$name"/* "$run/corpus/$name/" 2>/dev/null || true
  local status=0
  local length=(-max_total_time="$seconds")
  [ "$seconds" -gt 0 ] || length=(-runs=0)
  "$build_dir/fuzz/$name" "$run/corpus/$name" \
    "${length[@]}" -timeout=25 -rss_limit_mb=2560 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$run/artifacts/$name/" >"$run/logs/$name.log" 2>&1 || status=$?
  echo "$name: exit $status, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$run/logs/$name.log" \
    | grep -o '[0-9]*$' || echo '?') runs"
}

if [ "$seconds" -gt 0 ]; then
  echo "Running ${#targets[@]} targets for $seconds s each, $jobs at a time"
else
  echo "Running ${#targets[@]} targets once over their seeds, $jobs at a time"
fi
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$name" &
done
wait

findings=0
for name in "${targets[@]}"; do
  shopt -s nullglob
  found=("$run/artifacts/$name"/crash-* "$run/artifacts/$name"/leak-* "$run/artifacts/$name"/timeout-* \
         "$run/artifacts/$name"/oom-*)
  shopt -u nullglob
  if [ ${#found[@]} -gt 0 ] || grep -q -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' \
      "$run/logs/$name.log"; then
    findings=$((findings + 1))
    echo "FINDING in $name (log: $run/logs/$name.log)"
    for f in "${found[@]}"; do echo "  input: $f"; done
    grep -m3 -E 'ERROR:|runtime error:|SUMMARY:' "$run/logs/$name.log" | sed 's/^/  /' || true
  fi
done
if [ "$findings" -gt 0 ]; then
  echo "$findings target(s) with findings"
  exit 1
fi
echo "No findings"
