#!/bin/sh
# Runs clang-tidy with the checks of .clang-tidy over the project's own sources (src/ and tools/; not the
# generated tables, not the tests), as the default build compiles them. Prints only what the checks
# report, and exits non-zero when any check fires.
# Usage: scripts/run-clang-tidy.sh [build directory, default build/default]
set -eu

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/default}"
log="$build/clang-tidy.log"

# The default build is made with GCC, whose command lines may turn off warnings that clang does not know.
if run-clang-tidy-14 -clang-tidy-binary clang-tidy-14 -p "$build" -quiet -j "$(nproc)" \
        -extra-arg=-Wno-unknown-warning-option "^$root/(src|tools)/" >"$log" 2>&1; then
    echo "clang-tidy: no findings"
else
    # run-clang-tidy always asks for colour; drop it, the per-file command lines and the counts of
    # suppressed system-header warnings.
    esc="$(printf '\033')"
    sed "s/${esc}\[[0-9;]*m//g" "$log" | grep -v -e '^clang-tidy-14 ' -e ' warnings\? generated\.$' \
        -e '^Suppressed ' -e '^Use -header-filter' -e '^[0-9]* warnings\? treated as errors' >&2 || true
    echo "clang-tidy: findings above (full output in $log)" >&2
    exit 1
fi
