#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that the newest entry of the changelog is the version being built,
# and that each packaging recipe builds that version: the OpenWrt Makefile's
# PKG_VERSION, the Buildroot .mk's TARNEL_VERSION and the release archive its
# .hash names.
# usage: check_changelog.sh CHANGELOG VERSION [RECIPE...]
set -u
changelog=$1 version=$2
shift 2
failures=0
newest=$(sed -n 's/^## \[\([0-9][0-9.]*\)\].*/\1/p' "$changelog" | head -n 1)
[ "$newest" = "$version" ] || { echo "FAIL: the changelog's newest version is '$newest', CMake builds $version"; failures=1; }
for recipe in "$@"; do
    case $recipe in
    */Makefile) got=$(sed -n 's/^PKG_VERSION:=//p' "$recipe") ;;
    *.mk) got=$(sed -n 's/^TARNEL_VERSION = //p' "$recipe") ;;
    *.hash) got=$(sed -n 's/^sha256  [0-9a-f]*  tarnel-\(.*\)-git4\.tar\.gz$/\1/p' "$recipe") ;;
    *) echo "check_changelog.sh: no version known in '$recipe'" >&2; exit 2 ;;
    esac
    [ "$got" = "$version" ] || { echo "FAIL: $recipe gives version '$got', CMake builds $version"; failures=1; }
done
[ "$failures" -eq 0 ] || exit 1
echo "changelog, CMake and $# recipe files agree: $version"
