#!/usr/bin/env bash
# Lints the QML module "velomira" as built and holds it to the recorded
# baseline: no file may gain warnings, and no type may stay unresolved.
# Usage: qmllint.sh QMLLINT BUILD_QML_DIR QT_QML_DIR BASELINE [--update]
# --update rewrites the baseline after warnings were mended (it may only shrink).
set -euo pipefail
qmllint=$1 qml_dir=$2 qt_qml_dir=$3 baseline=$4 mode=${5:-}
cd "$qml_dir"
report=$(find velomira/ridudegui -name '*.qml' | LC_ALL=C sort | xargs "$qmllint" -I . -I "$qt_qml_dir" 2>&1 || true)
counts=$(grep -oE '^Warning: velomira/ridudegui/[^:]+' <<<"$report" | sed 's|^Warning: velomira/||' \
         | LC_ALL=C sort | uniq -c | awk '{print $2, $1}' || true)

if [ "$mode" = "--update" ]; then
    printf '%s\n' "$counts" > "$baseline"
    echo "qmllint: baseline written, $(awk '{n += $2} END {print n + 0}' "$baseline") warnings"
    exit 0
fi

status=0
unresolved=$(grep -E -A2 "is used but it is not resolved|was not found\. Did you add all import paths" <<<"$report" || true)
if [ -n "$unresolved" ]; then
    echo "qmllint: unresolved types:"
    echo "$unresolved"
    status=1
fi
while read -r file count; do
    [ -n "$file" ] || continue
    allowed=$(awk -v f="$file" '$1 == f {print $2}' "$baseline")
    if [ "$count" -gt "${allowed:-0}" ]; then
        echo "qmllint: $file has $count warnings, the baseline allows ${allowed:-0}:"
        grep -A2 "^Warning: velomira/$file:" <<<"$report" || true
        status=1
    fi
done <<<"$counts"
total=$(awk '{n += $2} END {print n + 0}' <<<"$counts")
echo "qmllint: $total warnings, baseline $(awk '{n += $2} END {print n + 0}' "$baseline")"
exit $status
