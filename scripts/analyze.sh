#!/bin/sh
# SPDX-License-Identifier: MIT
# Static analysis of the sources with clang-tidy (.clang-tidy) and cppcheck,
# their formatting with clang-format, and the scripts with shellcheck; fails
# on any warning. (The suite lints the manual: tests/check_manual.sh.)
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build checks

sources="entry/*.cpp cli/*.cpp standins/*/*.cpp"
cmake -S . -B build/analyze -DBUILD_TESTING=OFF -DTARNEL_BRISOLT=standin -DTARNEL_SAFECLIB=standin \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

echo "clang-tidy"
# Its count of warnings in system headers, which it does not show, is noise.
log=build/analyze/clang-tidy.log
# shellcheck disable=SC2086
if ! clang-tidy --quiet -p build/analyze $sources >"$log" 2>&1; then
    grep -v 'warnings generated' "$log"
    exit 1
fi

echo "cppcheck"
cppcheck --quiet --error-exitcode=1 --enable=warning,style,performance,portability --std=c++17 \
    --language=c++ --inline-suppr --suppress=missingIncludeSystem -I entry -I cli \
    entry cli standins

echo "clang-format"
# The tree's C and C++ files, found alike in a git checkout and in a source
# tarball; the build folders hold none of the project's own.
files=$(find . \( -path './build*' -o -path ./.git \) -prune -o -type f \
    \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print | sort)
[ -n "$files" ] || { echo "clang-format: no C or C++ files found in $PWD"; exit 1; }
echo "$files" | xargs clang-format --dry-run --Werror
echo "clang-format: $(echo "$files" | wc -l) files"

echo "shellcheck"
shellcheck --shell=sh --severity=warning --external-sources scripts/*.sh tests/*.sh bench/*.sh .ci/run

echo "analysis: no warnings"
