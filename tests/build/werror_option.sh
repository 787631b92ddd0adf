#!/usr/bin/env bash
# Warnings are errors only when asked: configured without OSTRAND_WERROR (or with it OFF) no
# compile command carries -Werror; with it ON every one does.
# Usage: tests/build/werror_option.sh <source folder> <cmake>
set -euo pipefail
source=$1
cmake=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/ostrand-werror-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Prints how many compile commands there are and how many carry -Werror (a whole word).
configure() {
    local build=$work/build-$1
    shift
    "$cmake" -S "$source" -B "$build" -G Ninja -DOSTRAND_TESTS=OFF "$@" >/dev/null
    local commands=$build/compile_commands.json
    echo "$(grep -c '"command"' "$commands") $(grep -c -- '-Werror[" ]' "$commands" || true)"
}

failures=0
read -r total with <<<"$(configure default)"
[ "$total" -gt 0 ] && [ "$with" -eq 0 ] || {
    echo "by default $with of $total compile commands carry -Werror" >&2
    failures=1
}
read -r total with <<<"$(configure off -DOSTRAND_WERROR=OFF)"
[ "$with" -eq 0 ] || {
    echo "with OSTRAND_WERROR=OFF $with of $total compile commands carry -Werror" >&2
    failures=1
}
read -r total with <<<"$(configure on -DOSTRAND_WERROR=ON)"
[ "$total" -gt 0 ] && [ "$with" -eq "$total" ] || {
    echo "with OSTRAND_WERROR=ON only $with of $total compile commands carry -Werror" >&2
    failures=1
}
exit $failures
