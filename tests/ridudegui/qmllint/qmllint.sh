#!/usr/bin/env bash
# Lints the QML module "velomira" as built and holds it to the recorded
# baseline: no type may stay unresolved, and no file may gain a warning of
# any kind. The baseline counts warnings per file and kind ("file<TAB>count
# <TAB>kind"), the kind being the message with its quoted names left out, so
# a mended warning cannot hide a new one of another kind in the same file.
# Usage: qmllint.sh QMLLINT BUILD_QML_DIR QT_QML_DIR BASELINE [--update]
# --update rewrites the baseline after warnings were mended; it refuses to
# record a warning the baseline does not allow (the baseline may only shrink).
set -euo pipefail
qmllint=$1 qml_dir=$2 qt_qml_dir=$3 mode=${5:-}
baseline="$(cd "$(dirname "$4")" && pwd)/$(basename "$4")"
cd "$qml_dir"
report=$(find velomira/ridudegui -name '*.qml' | LC_ALL=C sort | xargs "$qmllint" -I . -I "$qt_qml_dir" 2>&1 || true)

# One line per warning: file, line:column (may be empty), kind.
tab=$'\t'
warnings=$(sed -nE "s|^Warning: velomira/(ridudegui/[^:]+)(:([0-9]+:[0-9]+))?: (.*)\$|\\1${tab}\\3${tab}\\4|p" <<<"$report" \
           | awk -F'\t' -v OFS='\t' '{ gsub(/"[^"]*"/, "\"*\"", $3); print }' || true)
counts=$(cut -f1,3 <<<"$warnings" | grep -v '^$' | LC_ALL=C sort | uniq -c \
         | awk '{n = $1; sub(/^ *[0-9]+ /, ""); split($0, p, "\t"); print p[1] "\t" n "\t" p[2]}' || true)
# The count the baseline allows for a file and kind (0 when it names neither).
allowed() {
    awk -F'\t' -v f="$1" -v k="$2" '$1 == f && $3 == k {n = $2} END {print n + 0}' "$baseline"
}

status=0
while IFS=$'\t' read -r file count kind; do
    [ -n "$file" ] || continue
    limit=$(allowed "$file" "$kind")
    if [ "$count" -gt "$limit" ]; then
        echo "qmllint: $file has $count warnings \"$kind\", the baseline allows $limit:"
        awk -F'\t' -v f="$file" -v k="$kind" '$1 == f && $3 == k {print $2}' <<<"$warnings" | sort -u \
            | while read -r at; do grep -F -A2 "Warning: velomira/$file${at:+:$at}: " <<<"$report" || true; done
        status=1
    fi
done <<<"$counts"

if [ "$mode" = "--update" ]; then
    if [ $status -ne 0 ]; then
        echo "qmllint: baseline not written: it may only shrink"
        exit 1
    fi
    if [ -n "$counts" ]; then printf '%s\n' "$counts"; fi > "$baseline"
    echo "qmllint: baseline written, $(awk -F'\t' '{n += $2} END {print n + 0}' "$baseline") warnings"
    exit 0
fi

unresolved=$(grep -E -A2 "is used but it is not resolved|was not found\. Did you add all import paths" <<<"$report" || true)
if [ -n "$unresolved" ]; then
    echo "qmllint: unresolved types:"
    echo "$unresolved"
    status=1
fi
total=$(awk -F'\t' '{n += $2} END {print n + 0}' <<<"$counts")
recorded=$(awk -F'\t' '{n += $2} END {print n + 0}' "$baseline")
echo "qmllint: $total warnings, baseline $recorded"
if [ $status -eq 0 ] && [ "$total" -lt "$recorded" ]; then
    echo "qmllint: fewer warnings than recorded; qmllint.sh ... --update records the smaller baseline"
fi
exit $status
