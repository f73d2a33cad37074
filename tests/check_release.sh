#!/bin/sh
# SPDX-License-Identifier: MIT
# A release's facts that live outside CMake and must agree with it: the
# changelog's newest entry is the version being built, each packaging recipe
# builds that version (OpenWrt's PKG_VERSION; each Buildroot package's
# <NAME>_VERSION and the archive its .hash names), and each .hash holds
# LICENSE's hash.
# usage: check_release.sh VERSION CHANGELOG OPENWRT_MAKEFILE LICENSE BUILDROOT_PACKAGE_DIR...
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
version=$1 changelog=$2 openwrt=$3 license=$4
shift 4
# agree WHAT GOT: GOT is the version being built.
agree() { [ "$2" = "$version" ] || fail "$1 gives version '$2', CMake builds $version"; }
agree "$changelog" "$(sed -n 's/^## \[\([0-9][0-9.]*\)\].*/\1/p' "$changelog" | head -n 1)"
agree "$openwrt" "$(sed -n 's/^PKG_VERSION:=//p' "$openwrt")"
license_hash=$(sha256sum "$license" | cut -d' ' -f1)
for package in "$@"; do
    name=${package##*/} prefix=$(echo "$name" | tr 'a-z-' 'A-Z_')
    agree "$package/$name.mk" "$(sed -n "s/^${prefix}_VERSION = //p" "$package/$name.mk")"
    agree "$package/$name.hash" \
        "$(sed -n "s/^sha256  [0-9a-f]\{64\}  $name-\([0-9][0-9.]*\)-.*\.tar\.gz\$/\1/p" "$package/$name.hash")"
    grep -qx "sha256  $license_hash  LICENSE" "$package/$name.hash" ||
        fail "$package/$name.hash does not hold LICENSE's sha256 $license_hash"
done
[ "$failures" -eq 0 ] || exit 1
echo "changelog, CMake and the recipes agree: $version; LICENSE's hash is current"
