#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that every C++ source of the project was compiled as the cache's
# CMAKE_CXX_STANDARD asks, or as the name of its draft, which older compilers
# take (clang 14: c++2b).
# usage: check_standard.sh BUILD TOP STANDARD
#   STANDARD: the cache's CMAKE_CXX_STANDARD, which CMake passes
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
if [ $# -ne 3 ] || [ -z "$3" ]; then echo "usage: check_standard.sh BUILD TOP STANDARD" >&2; exit 2; fi
build=$1 top=$2 standard=$3
# A source's path is quoted in the command where it holds a blank.
commands=$(grep '"command":' "$build/compile_commands.json" | grep -F -e "-c $top/" -e "-c \\\"$top/" |
    grep -E '\.cpp(\\")?",$') ||
    { echo "FAIL: no C++ compile commands in $build/compile_commands.json"; exit 1; }
case $standard in 20) draft=2a ;; 23) draft=2b ;; *) draft=$standard ;; esac
others=$(echo "$commands" | grep -vE -- "-std=c\+\+($standard|$draft) ")
[ -z "$others" ] || fail "CMAKE_CXX_STANDARD=$standard not used:
$others"
[ "$failures" -eq 0 ] && echo "$(echo "$commands" | wc -l) C++ sources compiled as C++$standard"
