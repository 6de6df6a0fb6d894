#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/test-tools.sh"
# Fast, so before the build: the C++ lines changed since the style came in.
bash "$root/scripts/check-format.sh"
# The benchmarks are not built, but their sources are compiled (unoptimised,
# never linked) so that they keep building. The program gets the cut points
# at which the save tests end it. The folder is built to be tested, lighter
# than the run command's: the libraries and programs at -O1, the compiled QML
# at -O0.
options=(-DVELOMIRA_CHECK_BENCH=ON -DVELOMIRA_CUT_POINTS=ON -DVELOMIRA_LIGHT_OPTIMISATION=ON)
if [ -f "$build_dir/CMakeCache.txt" ] && ! { grep -q '^VELOMIRA_CHECK_BENCH:BOOL=ON' "$build_dir/CMakeCache.txt" \
    && grep -q '^VELOMIRA_CUT_POINTS:BOOL=ON' "$build_dir/CMakeCache.txt" \
    && grep -q '^VELOMIRA_LIGHT_OPTIMISATION:BOOL=ON' "$build_dir/CMakeCache.txt"; }; then
  cmake "${options[@]}" "$build_dir" >/dev/null
fi
CMAKE_ARGS="${CMAKE_ARGS:-} ${options[*]}" BUILD_DIR="$build_dir" bash "$root/scripts/build.sh"
# Once more without the pieces written against Qt's private classes
# (VELOMIRA_QT_PRIVATE off, as on another Qt): only the program, what those
# pieces are part of and the tests over them, which the compiler cache mostly
# has from the build above. The screens then draw with Qt's own Text and Shape.
# tst_qtprivatefence reads the whole folder's compile commands: no unit of it
# compiles against a private Qt header. The rows that fail there for a piece
# left out are skipped, and listed after the run as the build's known faults.
public_dir="${build_dir}-qt-public"
CMAKE_ARGS="-DVELOMIRA_QT_PRIVATE=OFF -DVELOMIRA_CUT_POINTS=ON -DVELOMIRA_LIGHT_OPTIMISATION=ON" \
  BUILD_DIR="$public_dir" bash "$root/scripts/build.sh" velomira velomira_tests_ridudegui_controls \
  velomira_tests_ridudegui_hud velomira_qml_tests tst_steadyshape tst_picturecorners velomira_tests_util_net
status=0
ctest --test-dir "$public_dir" --output-on-failure --no-tests=error -j "$(( $(nproc) + 4 ))" \
  -R '^(tst_qtprivatefence|tst_steadyshape|tst_picturecorners|tst_modaldialogs|tst_messagebox|tst_ridedialbar|tst_dialbarframes|tst_networkpolicy)(_opengl)?$' \
  || status=$?
bash "$root/scripts/known-faults.sh" "$public_dir"
[ "$status" -eq 0 ] || exit "$status"
# The fuzz targets as scripts/fuzz.sh builds them (clang, which it installs,
# with libFuzzer and the sanitizers; unoptimised for this one pass), linked
# and run once over their seeds: a target that no longer builds or links, or
# a seed that a reader fails on, fails here.
BUILD_JOBS="${BUILD_JOBS:-$(nproc)}" bash "$root/scripts/fuzz.sh" 0
cd "$build_dir"
# Four tests more than cores: the demo journeys, the picture checks and the
# video tests that play in real time spend much of their time waiting on a
# real clock, not on a core (on two cores, four at a time left a tenth of them idle).
# On a Qt where the private parts are off by default, this folder has the
# known faults too.
status=0
ctest --output-on-failure --no-tests=error -j "$(( $(nproc) + 4 ))" "$@" || status=$?
if grep -q '^VELOMIRA_QT_PRIVATE:BOOL=OFF' CMakeCache.txt; then
  bash "$root/scripts/known-faults.sh" "$build_dir"
fi
exit "$status"
