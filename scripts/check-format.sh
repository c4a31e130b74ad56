#!/bin/sh
# Checks, without changing any, that every C++ source of the project is laid out as .clang-format says;
# prints what differs and exits non-zero when anything does. clang-format-14 -i FILE applies the layout.
set -eu

cd "$(dirname "$0")/.."
find src tools tests bench fuzz -name '*.cpp' -o -name '*.h' | sort | xargs clang-format-14 --dry-run -Werror
echo "clang-format: every source as .clang-format lays it out"
