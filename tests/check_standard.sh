#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that every C++ source of the project was compiled as the cache's
# CMAKE_CXX_STANDARD asks, or as the name of its draft, which older compilers
# take (clang 14: c++2b).
# usage: check_standard.sh BUILD TOP
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
build=$1 top=$2
standard=$(sed -n 's/^CMAKE_CXX_STANDARD:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$standard" ] || { echo "FAIL: no CMAKE_CXX_STANDARD in $build/CMakeCache.txt"; exit 1; }
# A source's path is quoted in the command where it holds a blank.
commands=$(grep '"command":' "$build/compile_commands.json" | grep -F -e "-c $top/" -e "-c \\\"$top/" |
    grep -E '\.cpp(\\")?",$') ||
    { echo "FAIL: no C++ compile commands in $build/compile_commands.json"; exit 1; }
case $standard in 20) draft=2a ;; 23) draft=2b ;; *) draft=$standard ;; esac
others=$(echo "$commands" | grep -vE -- "-std=c\+\+($standard|$draft) ")
[ -z "$others" ] || fail "CMAKE_CXX_STANDARD=$standard not used:
$others"
[ "$failures" -eq 0 ] && echo "$(echo "$commands" | wc -l) C++ sources compiled as C++$standard"
