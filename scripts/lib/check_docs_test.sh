#!/usr/bin/env bash
# check_docs.py against copies of the documents with one fault each: a link to no file, an
# anchor to no heading, a players' paragraph copied into the README, a paragraph that two
# documents hold, a package that the README's table and the scripts do not both name. Each must fail, naming the place; the documents as they stand must pass.
#   check_docs_test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The tree without its builds and history, once; each case edits a fresh copy of it.
mkdir "$work/clean"
tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/clean" -xf -
fresh_copy() {
    rm -rf "$work/tree" && cp -a "$work/clean" "$work/tree"
}

failures=0
# expect_failure NAME EDIT MESSAGE: the edit (a shell command run in the copy) must fail the check
# with MESSAGE in its output.
expect_failure() {
    local name=$1 edit=$2 message=$3 output
    fresh_copy
    (cd "$work/tree" && eval "$edit")
    if diff -rq "$work/clean" "$work/tree" >/dev/null; then
        echo "check_docs_test: $name: the edit changed nothing ($edit)" >&2
        failures=$((failures + 1))
        return
    fi
    if output=$(python3 "$root/scripts/lib/check_docs.py" "$work/tree" 2>&1); then
        echo "check_docs_test: $name: passed, but the documents are broken" >&2
        failures=$((failures + 1))
    elif ! grep -qF -- "$message" <<<"$output"; then
        echo "check_docs_test: $name: failed without '$message': $output" >&2
        failures=$((failures + 1))
    fi
}

expect_failure "a link to no file" \
    "echo 'The recorder: [its format](docs/recordr.md).' >>README.md" \
    "the link docs/recordr.md leads to docs/recordr.md, which does not exist"
expect_failure "an anchor to no heading" \
    "echo 'Played back by [the replay](runner.md#the-replay).' >>docs/recorder.md" \
    'the link runner.md#the-replay: docs/runner.md has no heading "#the-replay"'
expect_failure "a players' paragraph in the README" \
    "sed -n '/^DUAL WIELDING/,/^\$/p' packaging/OffHandHolster-README.txt | sed 1d >>README.md" \
    "stands in packaging/OffHandHolster-README.txt too"
expect_failure "a paragraph in two documents" \
    "sed -n '/^## When it is written/,/^## /p' docs/state-file.md | sed '1d;\$d' >>docs/testing.md" \
    "stands in docs/testing.md too"
expect_failure "a package that the README does not name" \
    "sed -i 's/ \`binutils-mingw-w64-x86-64\`,//' README.md" \
    "scripts/build installs binutils-mingw-w64-x86-64"
expect_failure "a package that no script installs" \
    "sed -i 's/missing+=(clang)/true/' scripts/common.sh" \
    "scripts/test does not install clang"
expect_failure "a script that installs and has no row" \
    "sed -i 's/\`scripts\/soak\`, //' README.md" \
    "the table of packages has no row for scripts/soak"

fresh_copy
if ! output=$(python3 "$root/scripts/lib/check_docs.py" "$work/tree" 2>&1); then
    echo "check_docs_test: the documents as they stand fail the check: $output" >&2
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
echo "check_docs_test: a link to nowhere, a text in two homes and a package list that is not the" \
    "scripts' fail the check"
