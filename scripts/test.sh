#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/test-tools.sh"
BUILD_DIR="$build_dir" bash "$root/scripts/build.sh"
cd "$build_dir"
ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
