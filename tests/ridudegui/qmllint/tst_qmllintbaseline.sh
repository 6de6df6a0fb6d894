#!/usr/bin/env bash
# Holds qmllint.sh to its baseline rules on made-up qmllint reports: a file
# may not gain a warning of any kind, even when a mended one keeps its count,
# and --update only ever shrinks the baseline.
set -euo pipefail
script="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/qmllint.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/qml/velomira/ridudegui"
touch "$work/qml/velomira/ridudegui/A.qml"
printf '#!/usr/bin/env bash\ncat "$FAKE_REPORT"\n' > "$work/qmllint"
chmod +x "$work/qmllint"

missing='Warning: velomira/ridudegui/A.qml:3:5: Property "link" not found on type "SystemPalette"'
otherMissing='Warning: velomira/ridudegui/A.qml:9:7: Property "brightText" not found on type "Palette"'
unqualified='Warning: velomira/ridudegui/A.qml:3:5: Unqualified access'
elsewhere='Warning: velomira/ridudegui/B.qml:3:5: Property "link" not found on type "SystemPalette"'
recorded=$'ridudegui/A.qml\t2\tProperty "*" not found on type "*"'

passed=0 failed=0
# check NAME EXPECTED_EXIT [--update] -- REPORT_LINE...
check() {
    local name=$1 expected=$2 mode=
    shift 2
    if [ "$1" = "--update" ]; then mode=--update; shift; fi
    shift
    printf '%s\n' "$@" > "$work/report"
    local out status=0
    out=$(FAKE_REPORT="$work/report" bash "$script" "$work/qmllint" "$work/qml" "$work" "$work/baseline" $mode 2>&1) \
        || status=$?
    if [ "$status" -eq "$expected" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $name: exit $status, expected $expected"
        echo "$out"
    fi
}
expect_baseline() {
    local name=$1 expected=$2
    if [ "$(cat "$work/baseline")" = "$expected" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $name: baseline is"
        cat "$work/baseline"
    fi
}

printf '%s\n' "$recorded" > "$work/baseline"
check "as recorded, other names" 0 -- "$missing" "$otherMissing"
check "mended" 0 --
check "one more of a recorded kind" 1 -- "$missing" "$otherMissing" "$missing"
check "same count, a new kind" 1 -- "$missing" "$unqualified"
check "a kind recorded for another file" 1 -- "$missing" "$elsewhere"
check "update refuses a new kind" 1 --update -- "$missing" "$unqualified"
expect_baseline "refused update keeps the baseline" "$recorded"
check "update after mending" 0 --update -- "$missing"
expect_baseline "update records the smaller count" $'ridudegui/A.qml\t1\tProperty "*" not found on type "*"'
check "no warning is allowed back" 1 -- "$missing" "$otherMissing"
check "update with nothing left" 0 --update --
expect_baseline "empty baseline" ""

echo "qmllint baseline: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
