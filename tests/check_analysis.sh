#!/bin/sh
# SPDX-License-Identifier: MIT
# One static analysis of the tree; fails on any warning.
# usage: check_analysis.sh clang-tidy|cppcheck|clang-format|shellcheck TOP BUILD
#   BUILD: a build with compile_commands.json, which clang-tidy reads
set -eu
tool=$1 build=$3
cd "$2"
case $tool in
clang-tidy) # .clang-tidy; its count of warnings in system headers, which it does not show, is noise
    log=$build/clang-tidy.log
    clang-tidy --quiet -p "$build" entry/*.cpp cli/*.cpp standins/*/*.cpp >"$log" 2>&1 ||
        { grep -v 'warnings generated' "$log"; exit 1; } ;;
cppcheck)
    cppcheck --quiet --error-exitcode=1 --enable=warning,style,performance,portability --std=c++17 \
        --language=c++ --inline-suppr --suppress=missingIncludeSystem -I entry -I cli \
        entry cli standins ;;
clang-format)
    # The tree's C and C++ files, found alike in a git checkout and in a
    # source tarball; the build folders hold none of the project's own.
    files=$(find . \( -path './build*' -o -path ./.git \) -prune -o -type f \
        \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print | sort)
    [ -n "$files" ] || { echo "clang-format: no C or C++ files found in $PWD"; exit 1; }
    echo "$files" | tr '\n' '\0' | xargs -0 clang-format --dry-run --Werror
    echo "clang-format: $(echo "$files" | wc -l) files" ;;
shellcheck)
    # Every shell file of the tree, at shellcheck's default severity: each
    # *.sh, sourced ones included, and each file whose first line runs sh,
    # such as .ci/run.
    files=$(find . \( -path './build*' -o -path ./.git \) -prune -o -type f \( -name '*.sh' -o \
        -exec sh -c 'head -n 1 "$1" | grep -q "^#!.*[/ ]sh$"' sh {} \; \) -print | sort)
    case $files in
    *./.ci/run*) ;;
    *) echo "shellcheck: .ci/run not among the shell files found in $PWD:"; echo "$files"; exit 1 ;;
    esac
    echo "$files" | tr '\n' '\0' | xargs -0 shellcheck --shell=sh --external-sources
    echo "shellcheck: $(echo "$files" | wc -l) scripts" ;;
*) echo "check_analysis.sh: no analysis '$tool'" >&2; exit 2 ;;
esac
