#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
CMAKE_ARGS="${CMAKE_ARGS:-} -DVELOMIRA_BUILD_TESTS=OFF -DVELOMIRA_BUILD_BENCH=OFF" \
  BUILD_DIR="${BUILD_DIR:-$root/build-app}" bash "$root/scripts/build.sh" velomira
exec "${BUILD_DIR:-$root/build-app}/app/velomira" "$@"
