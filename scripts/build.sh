#!/usr/bin/env bash
# Configures and builds the tree. Usage: scripts/build.sh [targets...]
# BUILD_DIR (default: build) chooses the build folder; extra CMake options
# can be passed in CMAKE_ARGS.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"

# The compiler cache lives outside the work tree and is shared by every
# checkout, wherever it lies.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/velomira-ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Precompiled headers are made during the build and change the defines and
# times a file sees; these let ccache keep caching the files that use them.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$root" -B "$build_dir" -G Ninja ${CMAKE_ARGS:-}
fi
jobs="${BUILD_JOBS:-$(nproc)}"
if [ $# -gt 0 ]; then
  cmake --build "$build_dir" -j "$jobs" --target "$@"
else
  cmake --build "$build_dir" -j "$jobs"
fi
