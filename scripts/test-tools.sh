#!/usr/bin/env bash
# Installs the outside checkers that tests call (from npm) into a folder
# outside the work tree; tests find it through VELOMIRA_TEST_TOOLS.
set -euo pipefail
tools="${VELOMIRA_TEST_TOOLS:-$HOME/.cache/velomira-test-tools}"
mkdir -p "$tools"
want=()
[ -d "$tools/node_modules/@garmin/fitsdk" ] || want+=("@garmin/fitsdk@21")
if [ ${#want[@]} -gt 0 ]; then
  (cd "$tools" && [ -f package.json ] || echo '{"private":true}' > "$tools/package.json"
   cd "$tools" && npm install --no-audit --no-fund --silent "${want[@]}" </dev/null) \
    || echo "test-tools: could not install ${want[*]}; the tests that need them will fail"
fi
