#!/bin/sh
# SPDX-License-Identifier: MIT
# The release that the packaging recipes fetch, against the version being
# built and the project's history:
#   - the changelog's newest entry and OpenWrt's PKG_VERSION are VERSION;
#   - OpenWrt's PKG_SOURCE_VERSION, Buildroot's TARNEL_VERSION and the test
#     image's LIBBRISOLT_VERSION name one commit, by its full hash;
#   - each Buildroot .hash has the line of the archive that Buildroot names
#     for that commit (<name>-<commit>-git4.tar.gz) and LICENSE's sha256;
#   - in a checkout with its history: that commit is in the history of HEAD,
#     its CMakeLists.txt's project(VERSION) is PKG_VERSION, and its date (UTC)
#     is PKG_SOURCE_DATE.
# A source tree without git history (a release tarball) cannot show the
# commit: after the other checks it says so and exits 77, which CTest reports
# as skipped.
# usage: check_release.sh VERSION SOURCE_DIR
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
[ $# -eq 2 ] || { echo "usage: check_release.sh VERSION SOURCE_DIR" >&2; exit 2; }
version=$1 source=$2
changelog=$source/CHANGELOG.md openwrt=$source/packaging/openwrt/tarnel/Makefile
tarnel=$source/packaging/buildroot/package/tarnel
libbrisolt=$source/packaging/buildroot-test-image/package/libbrisolt

# value FILE PATTERN: what follows sed's PATTERN on FILE's one line that it
# begins; none, or several, is a failure.
value() {
    got=$(sed -n "s/^$2//p" "$1")
    case $got in
    '' | *"
"*) fail "$1: no one line $2" ;;
    esac
    echo "$got"
}

newest=$(sed -n 's/^## \[\([0-9][0-9.]*\)\].*/\1/p' "$changelog" | head -n 1)
[ "$newest" = "$version" ] || fail "$changelog: the newest entry is '$newest', CMake builds $version"
pkg_version=$(value "$openwrt" 'PKG_VERSION:=')
[ "$pkg_version" = "$version" ] || fail "$openwrt: PKG_VERSION is '$pkg_version', CMake builds $version"
date=$(value "$openwrt" 'PKG_SOURCE_DATE:=')
commit=$(value "$openwrt" 'PKG_SOURCE_VERSION:=')
echo "$commit" | grep -qx '[0-9a-f]\{40\}' ||
    fail "$openwrt: PKG_SOURCE_VERSION is '$commit', not a commit's full hash"
license_hash=$(sha256sum "$source/LICENSE" | cut -d' ' -f1)
for package in "$tarnel" "$libbrisolt"; do
    name=${package##*/} prefix=$(echo "${package##*/}" | tr 'a-z-' 'A-Z_')
    named=$(value "$package/$name.mk" "${prefix}_VERSION = ")
    [ "$named" = "$commit" ] || fail "$package/$name.mk: ${prefix}_VERSION is '$named', OpenWrt's is '$commit'"
    grep -qx "sha256  [0-9a-f]\{64\}  $name-$commit-git4\.tar\.gz" "$package/$name.hash" ||
        fail "$package/$name.hash has no line for $name-$commit-git4.tar.gz"
    grep -qx "sha256  $license_hash  LICENSE" "$package/$name.hash" ||
        fail "$package/$name.hash does not hold LICENSE's sha256 $license_hash"
done
[ "$failures" -eq 0 ] || exit 1

if [ ! -e "$source/.git" ]; then
    echo "SKIP: $source has no git history (a release tarball?): commit $commit, which the recipes fetch, cannot be looked for"
    exit 77
fi
command -v git >/dev/null || { echo "FAIL: $source is a git checkout, and git is not installed"; exit 1; }
in_git() { git -C "$source" "$@"; }
in_git rev-parse --git-dir >/dev/null || { echo "FAIL: git cannot read $source's history"; exit 1; }
if ! in_git cat-file -e "$commit^{commit}" 2>/dev/null; then
    if [ "$(in_git rev-parse --is-shallow-repository)" = true ]; then
        echo "SKIP: $source is a shallow clone without commit $commit: git fetch --unshallow"
        exit 77
    fi
    echo "FAIL: the recipes' commit $commit is not in the history"
    exit 1
fi
in_git merge-base --is-ancestor "$commit" HEAD ||
    fail "the recipes' commit $commit is not in the history of HEAD ($(in_git rev-parse HEAD))"
released=$(in_git show "$commit:CMakeLists.txt" |
    sed -n 's/^project( *tarnel  *VERSION  *\([0-9][0-9.]*\)[ )].*/\1/p')
[ "$released" = "$pkg_version" ] ||
    fail "CMakeLists.txt at $commit gives project(VERSION) '$released', the recipes' PKG_VERSION is $pkg_version"
committed=$(TZ=UTC in_git show -s --date=format-local:%Y-%m-%d --format=%cd "$commit")
[ "$committed" = "$date" ] || fail "$openwrt: PKG_SOURCE_DATE is '$date', commit $commit is of $committed"
[ "$failures" -eq 0 ] || exit 1
echo "the recipes fetch $version, commit $commit of $date, in the history; changelog, CMake and the recipes agree; LICENSE's hash is current"
