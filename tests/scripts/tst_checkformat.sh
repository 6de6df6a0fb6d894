#!/usr/bin/env bash
# Runs scripts/check-format.sh in a small git repository with the tree's
# .clang-format: lines changed since the style came in must be formatted,
# older lines may keep their shape, and a shallow clone skips the check.
set -euo pipefail
source_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GIT_CONFIG_NOSYSTEM=1 HOME="$work/home" GIT_CEILING_DIRECTORIES="$work"
export GIT_AUTHOR_NAME=Tester GIT_AUTHOR_EMAIL=tester@example.com
export GIT_COMMITTER_NAME=Tester GIT_COMMITTER_EMAIL=tester@example.com
mkdir -p "$HOME"

repo="$work/repo"
mkdir -p "$repo/scripts"
cp "$source_root/scripts/check-format.sh" "$repo/scripts/"
cd "$repo"
git init -q
# Older code in another shape, committed before the style.
printf 'int old(int *a){\n  return *a;\n}\n\nint other(int *b){\n  return *b;\n}\n' > old.cpp
git add -A && git commit -qm "old code"
cp "$source_root/.clang-format" .
git add .clang-format && git commit -qm "the style"

formatted=$'int added(int* a)\n{\n    return *a + 1;\n}\n'
misformatted=$'int added(int *a) {\n  return *a + 1;\n}\n'

passed=0 failed=0
# check NAME EXPECTED_EXIT [ARGS...]: runs the check in the repository as it stands.
check() {
    local name=$1 expected=$2 out status=0
    shift 2
    out=$(bash scripts/check-format.sh "$@" 2>&1) || status=$?
    if [ "$status" -eq "$expected" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $name: exit $status, expected $expected"
        echo "$out"
    fi
    last_output=$out
}
commit() { git add -A && git commit -qm "$1"; }

check "nothing changed since the style" 0

printf '%s' "$formatted" > added.cpp && commit "formatted file"
check "a formatted new file" 0

printf '%s' "$misformatted" > misformatted.cpp && commit "misformatted file"
check "a misformatted new file" 1
git rm -q misformatted.cpp && commit "misformatted file removed"
check "the misformatted file removed again" 0

sed -i 's/return \*b;/return *b + 1;/' old.cpp && commit "old code touched"
check "a misformatted line changed in old code" 1
case "$last_output" in
    *"-  return *b + 1;"*"+    return *b + 1;"*) passed=$((passed + 1)) ;;
    *) failed=$((failed + 1)); echo "FAIL: the diff does not show the changed line:"; echo "$last_output" ;;
esac
case "$last_output" in
    *"old(int* a)"*) failed=$((failed + 1)); echo "FAIL: untouched old lines are held to the style:"; echo "$last_output" ;;
    *) passed=$((passed + 1)) ;;
esac
check "a commit given as base that precedes the change" 1 HEAD~1
check "a commit given as base that includes the change" 0 HEAD
check "a base that is no commit" 2 no-such-commit

bash scripts/check-format.sh --fix >/dev/null && commit "formatted with --fix"
check "after --fix" 0
grep -q '^int old(int \*a){$' old.cpp && passed=$((passed + 1)) \
    || { failed=$((failed + 1)); echo "FAIL: --fix reformatted untouched lines:"; cat old.cpp; }

printf '%s' "$misformatted" > added.cpp
check "an uncommitted misformatted change" 1
git checkout -q added.cpp
printf '%s' "$misformatted" > untracked.h
check "a misformatted file not yet added" 1
bash scripts/check-format.sh --fix >/dev/null
check "the file not yet added after --fix" 0
rm untracked.h

# Changing the style moves the base: lines changed before it are not checked.
printf '%s' "$misformatted" > misformatted.cpp && commit "misformatted file again"
check "misformatted before the style changes" 1
echo "# tuned" >> .clang-format && commit "the style tuned"
check "misformatted before the style changed" 0

git clone -q --depth 1 "file://$repo" "$work/shallow"
cd "$work/shallow"
check "a shallow clone without the style's commit" 0
case "$last_output" in
    *skipped*) passed=$((passed + 1)) ;;
    *) failed=$((failed + 1)); echo "FAIL: the shallow clone did not say it skipped: $last_output" ;;
esac

mkdir -p "$work/plain/scripts"
cp "$source_root/scripts/check-format.sh" "$work/plain/scripts/"
cd "$work/plain"
check "a copy of the tree without git" 0
case "$last_output" in
    *skipped*) passed=$((passed + 1)) ;;
    *) failed=$((failed + 1)); echo "FAIL: the copy without git did not say it skipped: $last_output" ;;
esac

echo "check-format: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
