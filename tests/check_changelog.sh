#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that the newest entry of the changelog is the version being built.
# usage: check_changelog.sh CHANGELOG VERSION
set -u
newest=$(sed -n 's/^## \[\([0-9][0-9.]*\)\].*/\1/p' "$1" | head -n 1)
[ "$newest" = "$2" ] || { echo "FAIL: the changelog's newest version is '$newest', CMake builds $2"; exit 1; }
echo "changelog and CMake agree: $2"
