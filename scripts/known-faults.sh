#!/usr/bin/env bash
# Lists the rows that the last test run of a build folder skipped as known
# faults of that build (VELOMIRA_KNOWN_FAULT in tests/support/knownfault.h):
# a build without Qt's private parts passes its run with these rows left
# out, and says here which they are. Usage: scripts/known-faults.sh BUILD_DIR
set -euo pipefail
log="${1:?usage: known-faults.sh BUILD_DIR}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Testing: / { test = $3 }
  /^SKIP +: .* known fault of this build: / {
    line = $0
    sub(/^SKIP +: /, "", line)
    at = index(line, " known fault of this build: ")
    row = substr(line, 1, at - 1)
    why = substr(line, at + length(" known fault of this build: "))
    key = test ": " why
    if (!(key in rows)) { order[++groups] = key }
    rows[key] = rows[key] "    " row "\n"
    ++count
  }
  END {
    if (count == 0) exit
    printf "Known faults of this build: %d rows its tests skipped, by test and cause:\n", count
    for (i = 1; i <= groups; ++i) printf "  %s\n%s", order[i], rows[order[i]]
  }
' "$log"
