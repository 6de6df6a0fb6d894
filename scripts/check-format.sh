#!/usr/bin/env bash
# Checks the format of the C++ lines changed since the style came in: every
# line that differs from BASE (by default the last commit that changed
# .clang-format), committed or not, and every C++ file not yet added to git.
# Code nobody touched since then keeps its old shape.
#
#   scripts/check-format.sh [BASE]        fails and shows the fix as a diff
#   scripts/check-format.sh --fix [BASE]  formats those lines in place
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

fix=false
if [ "${1:-}" = "--fix" ]; then fix=true; shift; fi
base="${1:-}"
extensions=cpp,h,hpp,cc,cxx

# Another major version of clang-format lays out some lines differently.
clang_format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$clang_format" ] || ! git clang-format -h >/dev/null 2>&1; then
    echo "check-format: clang-format and git-clang-format are needed (scripts/install-deps.sh installs them)" >&2
    exit 2
fi

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "check-format: skipped: $root is no git work tree, so nothing tells which lines changed"
    exit 0
fi
if [ -z "$base" ]; then
    base=$(git log -1 --format=%H -- .clang-format)
    if [ -z "$base" ]; then
        echo "check-format: .clang-format is in no commit yet: nothing to check against"
        exit 0
    fi
    # In a shallow clone the oldest commit there seems to add every file, so it
    # cannot tell when the style came in.
    if [ "$(git rev-parse --is-shallow-repository)" = true ] \
        && grep -qx "$base" "$(git rev-parse --git-path shallow)" 2>/dev/null; then
        echo "check-format: skipped: this shallow clone does not reach the commit that brought in .clang-format" \
             "(git fetch --unshallow gives the whole history)"
        exit 0
    fi
elif ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
    echo "check-format: $base is not a commit" >&2
    exit 2
fi

untracked=()
while IFS= read -r -d '' file; do
    untracked+=("$file")
done < <(git ls-files -z --others --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.cc' '*.cxx')

if $fix; then
    git clang-format --binary "$clang_format" --extensions "$extensions" --force "$base" -- || [ $? -eq 1 ]
    [ ${#untracked[@]} -eq 0 ] || "$clang_format" -i "${untracked[@]}"
    exit 0
fi

failed=false
status=0
out=$(git clang-format --binary "$clang_format" --extensions "$extensions" --diff "$base" -- 2>&1) || status=$?
case "$out" in
    "no modified files to format" | "clang-format did not modify any files")
        [ "$status" -eq 0 ] || failed=true ;;
    *)
        printf '%s\n' "$out"
        failed=true ;;
esac
for file in "${untracked[@]}"; do
    if ! "$clang_format" --dry-run -Werror "$file" 2>/dev/null; then
        "$clang_format" "$file" | diff -u --label "a/$file" --label "b/$file" "$file" - || true
        failed=true
    fi
done

if $failed; then
    echo "check-format: the lines above differ from .clang-format; scripts/check-format.sh --fix formats them" >&2
    exit 1
fi
echo "check-format: the C++ lines changed since $(git rev-parse --short "$base") are formatted"
