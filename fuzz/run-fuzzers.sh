#!/bin/sh
# Builds every fuzz target with clang into build/fuzz and runs each for the given number of seconds
# (default 5), starting from the seeds in fuzz/corpus/<target>/. New inputs that libFuzzer finds go to
# build/fuzz/corpus/<target>/ and crashes to build/fuzz/artifacts/, so the committed seeds stay as they are.
# With --build-only, builds them and runs none.
# Usage: fuzz/run-fuzzers.sh [seconds | --build-only]
set -eu

seconds="${1:-5}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVETTA_WERROR=ON \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build"
[ "$seconds" != "--build-only" ] || exit 0

status=0
for source in "$root"/fuzz/*_fuzzer.cpp; do
    target="$(basename "$source" .cpp)"
    mkdir -p "$build/corpus/$target" "$build/artifacts"
    seeds="$root/fuzz/corpus/$target"
    [ -d "$seeds" ] || seeds=""
    echo "== $target ($seconds s)"
    if ! "$build/$target" -max_total_time="$seconds" -print_final_stats=1 \
            -artifact_prefix="$build/artifacts/$target-" "$build/corpus/$target" $seeds; then
        echo "== $target FAILED; see $build/artifacts/" >&2
        status=1
    fi
done
exit $status
