#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the recipes in packaging/ against what each tree asks of a package:
# OpenWrt's include/package.mk and include/cmake.mk and its packages feed's
# rules, Buildroot's manual and its utils/check-package. OPENWRT_MAKE is the
# make command that evaluates the OpenWrt recipe against its stand-in tree.
# usage: check-conventions.sh OPENWRT_MAKE...
set -u
cd "$(dirname "$0")" || exit 2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
val() { "$@" -s --no-print-directory "val.$name"; }

# --- OpenWrt: packaging/openwrt/tarnel/Makefile
ow=openwrt/tarnel/Makefile
for name in PKG_MAINTAINER PKG_LICENSE PKG_LICENSE_FILES PKG_VERSION PKG_SOURCE_VERSION \
    PKG_MIRROR_HASH PKG_RELEASE CMAKE_OPTIONS; do
    eval "ow_$name=\$(val \"\$@\")"
done
# shellcheck disable=SC2154 # set by the eval above
{
    echo "$ow_PKG_MAINTAINER" | grep -Eq '^[^<]+ <[^>]+@[^>]+>$' || fail "$ow: PKG_MAINTAINER is not 'Name <mail>'"
    [ "$ow_PKG_LICENSE" = MIT ] || fail "$ow: PKG_LICENSE is '$ow_PKG_LICENSE', not MIT"
    [ "$ow_PKG_LICENSE_FILES" = LICENSE ] || fail "$ow: PKG_LICENSE_FILES is not LICENSE"
    [ "$ow_PKG_MIRROR_HASH" != skip ] || fail "$ow: PKG_MIRROR_HASH:=skip accepts any download"
    [ "$ow_PKG_SOURCE_VERSION" = "$ow_PKG_VERSION" ] ||
        fail "$ow: PKG_SOURCE_VERSION is '$ow_PKG_SOURCE_VERSION', not the tag $ow_PKG_VERSION"
    [ "$ow_PKG_RELEASE" = 1 ] || fail "$ow: PKG_RELEASE is not 1 for a new version"
    for option in -DTARNEL_BRISOLT=device -DTARNEL_HARDENING=OFF -DBUILD_TESTING=OFF; do
        case " $ow_CMAKE_OPTIONS " in *" $option "*) ;; *) fail "$ow: CMAKE_OPTIONS lacks $option" ;; esac
    done
    case "$ow_CMAKE_OPTIONS" in '-DCMAKE_GENERATOR="Ninja" '*) ;;
    *) fail "$ow: CMAKE_OPTIONS no longer starts with cmake.mk's generator" ;; esac
}
# What cmake.mk already sets or does, and what it forbids.
grep -En '^[[:space:]]*(PKG_INSTALL|PKG_USE_NINJA|PKG_BUILD_PARALLEL)[[:space:]]*:?=' "$ow" &&
    fail "$ow: sets what cmake.mk sets or makes inert"
grep -En '^[[:space:]]*CMAKE_OPTIONS[[:space:]]*:?=' "$ow" && fail "$ow: CMAKE_OPTIONS without +="
grep -En '^define Build/' "$ow" && fail "$ow: defines a build step that cmake.mk provides"
grep -En -- '-D(CMAKE_BUILD_TYPE|CMAKE_INSTALL_PREFIX|CMAKE_GENERATOR|CMAKE_C_FLAGS|CMAKE_CXX_FLAGS)|[[:space:]]-G' "$ow" &&
    fail "$ow: repeats or overrides cmake.mk's arguments"
[ "$(grep -v '^#' "$ow" | grep -v '^$' | head -n 1)" = 'include $(TOPDIR)/rules.mk' ] ||
    fail "$ow: does not start with rules.mk"
grep -n 'include $(INCLUDE_DIR)/' "$ow" | tr '\n' ' ' | grep -q 'package.mk.*cmake.mk' ||
    fail "$ow: package.mk must come before cmake.mk"
[ "$(tail -n 1 "$ow")" = '$(eval $(call BuildPackage,tarnel))' ] ||
    fail "$ow: does not end with BuildPackage of the literal name"
awk '/^define Package\/tarnel\/install/ { inside = 1; next } /^endef/ { inside = 0 }
     inside && !/^\t/ { print FILENAME ":" NR ": not indented with a tab"; bad = 1 } END { exit bad }' "$ow" ||
    fail "$ow: install recipe without tabs"

# --- Buildroot: packaging/buildroot/package/tarnel/
br=buildroot/package/tarnel
for file in "$br/Config.in" "$br/tarnel.mk" "$br/tarnel.hash"; do
    [ -f "$file" ] || { fail "$file: missing"; continue; }
    [ -x "$file" ] && fail "$file: executable"
    grep -n '[[:space:]]$' "$file" && fail "$file: trailing white space"
    [ -z "$(tail -c 1 "$file")" ] || fail "$file: last line unterminated"
    [ -n "$(tail -n 1 "$file")" ] || fail "$file: ends in a blank line"
    awk 'prev == "" && $0 == "" && NR > 1 { print FILENAME ":" NR ": two blank lines"; bad = 1 }
         { prev = $0 } END { exit bad }' "$file" || fail "$file: consecutive blank lines"
done
mk=$br/tarnel.mk
hashes=$(printf '%80s' '' | tr ' ' '#')
[ "$(sed -n 1,6p "$mk" | tr '\n' '|')" = "$hashes|#|# tarnel|#|$hashes||" ] ||
    fail "$mk: no 80-# header block"
LC_ALL=C grep -n '[^ -~	]' "$mk" && fail "$mk: not ASCII"
grep -En '^[A-Za-z_]+[[:space:]]*[:?+]?=' "$mk" | grep -v '^[0-9]*:TARNEL_' && fail "$mk: a variable without TARNEL_"
grep -En '^TARNEL_[A-Z_]+ *:=|^TARNEL_[A-Z_]+  +=|\$\{|^ifdef|  \\$' "$mk" && fail "$mk: check-package style"
grep -En '^TARNEL_(INSTALL_TARGET = YES|INSTALL_STAGING = NO|SOURCE =)' "$mk" && fail "$mk: spells out a default"
conf_opts=$(sed -n '/^TARNEL_CONF_OPTS/,/^$/p' "$mk")
echo "$conf_opts" | grep -En -- '-D(BUILD_TESTING|CMAKE_BUILD_TYPE|CMAKE_INSTALL_PREFIX|BUILD_SHARED_LIBS|CMAKE_C_FLAGS|CMAKE_CXX_FLAGS)' &&
    fail "$mk: TARNEL_CONF_OPTS passes what pkg-cmake passes, or replaces the toolchain file's flags"
for option in -DTARNEL_BRISOLT=device -DTARNEL_HARDENING=OFF; do
    echo "$conf_opts" | grep -q -- "$option" || fail "$mk: TARNEL_CONF_OPTS lacks $option"
done
dependencies=$(sed -n 's/^TARNEL_DEPENDENCIES = //p' "$mk")
case " $dependencies " in *" host-pkgconf "*) fail "$mk: host-pkgconf, which pkg-cmake adds" ;; esac
selected=$(sed -n 's/^\tselect BR2_PACKAGE_\([A-Z0-9_]*\).*/\1/p' "$br/Config.in" | tr 'A-Z_' 'a-z-' | sort | tr '\n' ' ')
[ "$(echo "$dependencies" | tr ' ' '\n' | sort | tr '\n' ' ')" = "$selected" ] ||
    fail "$mk: TARNEL_DEPENDENCIES ($dependencies) does not mirror Config.in's selects ($selected)"
grep -q '^TARNEL_SITE = https://.*' "$mk" && ! grep -q '^TARNEL_SITE_METHOD = git$' "$mk" &&
    fail "$mk: an https git site without TARNEL_SITE_METHOD = git"
grep -q '^TARNEL_LICENSE = MIT$' "$mk" || fail "$mk: TARNEL_LICENSE is not MIT"
grep -q '^TARNEL_LICENSE_FILES = LICENSE$' "$mk" || fail "$mk: TARNEL_LICENSE_FILES is not LICENSE"
[ "$(tail -n 1 "$mk")" = '$(eval $(cmake-package))' ] || fail "$mk: does not end with cmake-package"

config=$br/Config.in
for line in '	depends on BR2_INSTALL_LIBSTDCPP' '	depends on !BR2_STATIC_LIBS' \
    '	select BR2_PACKAGE_SAFECLIB' '	select BR2_PACKAGE_LIBBRISOLT' \
    'comment "tarnel needs a toolchain w/ C++, dynamic library"' \
    '	depends on !BR2_INSTALL_LIBSTDCPP || BR2_STATIC_LIBS'; do
    grep -q "^$line\\( #.*\\)\\{0,1\\}\$" "$config" || fail "$config: lacks '$line'"
done
awk 'BEGIN { rank["bool"] = 1; rank["default"] = 2; rank["depends"] = 3; rank["select"] = 4; rank["help"] = 5 }
     /^config / { last = 0; help = 0; next }
     /^comment / { last = 0; help = 0; next }
     help { if (length($0) > 0 && (substr($0, 1, 3) != "\t  " || length(substr($0, 4)) > 62)) {
                print FILENAME ":" NR ": help line not tab, two spaces and at most 62 characters"; bad = 1 }
            next }
     /^\t[a-z]/ { word = $1; if (word in rank) { if (rank[word] < last) {
                      print FILENAME ":" NR ": " word " out of order"; bad = 1 }
                  last = rank[word]; if (word == "help") help = 1 } }
     /^ / { print FILENAME ":" NR ": indented with spaces"; bad = 1 }
     END { exit bad }' "$config" || fail "$config: check-package style"
awk '/^\thelp/ { help = 1; next } help && /^$/ { blank = 1; next }
     help && blank && /^\t  https?:\/\// { url = 1 } /^comment/ { help = 0 }
     END { exit !url }' "$config" || fail "$config: help does not end with the upstream URL"

hash=$br/tarnel.hash
version=$(sed -n 's/^TARNEL_VERSION = //p' "$mk")
grep -v '^#' "$hash" | grep -v '^$' | while IFS= read -r line; do
    echo "$line" | grep -Eq '^sha256  [0-9a-f]{64}  [^ ]+$' || echo "FAIL: $hash: '$line' is not 'sha256  <64 hex>  <file>'"
done | grep . && fail "$hash: check-package style"
[ "$(sed -n 's/^sha256  \([0-9a-f]*\)  LICENSE$/\1/p' "$hash")" = "$(sha256sum ../LICENSE | cut -d' ' -f1)" ] ||
    fail "$hash: LICENSE's sha256 is not that of LICENSE"
grep -Eq "^sha256  [0-9a-f]{64}  tarnel-$version-git4\\.tar\\.gz\$" "$hash" ||
    fail "$hash: no line for the release archive tarnel-$version-git4.tar.gz"

[ "$failures" -eq 0 ] || exit 1
echo "recipes follow each tree's conventions"
