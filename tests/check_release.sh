#!/bin/sh
# SPDX-License-Identifier: MIT
# A release's facts that live outside CMake and must agree with it: the
# changelog's newest entry is the version being built, each packaging recipe
# builds that version (OpenWrt's PKG_VERSION, Buildroot's TARNEL_VERSION and
# the archive its .hash names), and the .hash holds LICENSE's hash.
# usage: check_release.sh VERSION CHANGELOG OPENWRT_MAKEFILE BUILDROOT_PACKAGE_DIR LICENSE
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
version=$1 changelog=$2 openwrt=$3 buildroot=$4 license=$5
# agree WHAT GOT: GOT is the version being built.
agree() { [ "$2" = "$version" ] || fail "$1 gives version '$2', CMake builds $version"; }
agree "$changelog" "$(sed -n 's/^## \[\([0-9][0-9.]*\)\].*/\1/p' "$changelog" | head -n 1)"
agree "$openwrt" "$(sed -n 's/^PKG_VERSION:=//p' "$openwrt")"
agree "$buildroot/tarnel.mk" "$(sed -n 's/^TARNEL_VERSION = //p' "$buildroot/tarnel.mk")"
agree "$buildroot/tarnel.hash" \
    "$(sed -n 's/^sha256  [0-9a-f]\{64\}  tarnel-\([0-9][0-9.]*\)-.*\.tar\.gz$/\1/p' "$buildroot/tarnel.hash")"
license_hash=$(sha256sum "$license" | cut -d' ' -f1)
grep -qx "sha256  $license_hash  LICENSE" "$buildroot/tarnel.hash" ||
    fail "$buildroot/tarnel.hash does not hold LICENSE's sha256 $license_hash"
[ "$failures" -eq 0 ] || exit 1
echo "changelog, CMake and both recipes agree: $version; LICENSE's hash is current"
