#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds one of the firmware's library packages in an OpenWrt tree, as
# package/Makefile builds it: libsafec from safeclib's release archive in the
# tree's dl/, libbrisolt (the test image's, from the stand-in) from a copy of
# this checkout's files made here.
# usage: library.sh TOP libsafec|libbrisolt SOURCE WORK
set -eu
top=$1 package=$2 source=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
case $package in
libsafec)
    # The kit's safeclib tarball is the release with Buildroot's two fixes
    # applied, so not the release's archive, whose hash the recipe holds:
    # the build is told this one's.
    # MAKE_JOBSERVER: what a parallel top-level make passes down.
    set -- compile PKG_HASH="$(sha256sum "$top/dl/safeclib-3.9.1.tar.xz" | cut -d' ' -f1)" \
        MAKE_JOBSERVER="-j$(nproc)" ;;
libbrisolt)
    # OpenWrt writes its stamps into a USE_SOURCE_DIR folder: one of its own,
    # with what the stand-in's build reads (its warnings in cmake/).
    rm -rf "$work/libbrisolt-source"
    mkdir -p "$work/libbrisolt-source"
    (cd "$source" && git ls-files -- standins entry cmake LICENSE | tar -cf - -T -) | tar -xf - -C "$work/libbrisolt-source"
    set -- compile USE_SOURCE_DIR="$work/libbrisolt-source" ;;
*) echo "library.sh: no package '$package'" >&2; exit 2 ;;
esac
rm -f "$top"/bin/targets/*/*/packages/"${package}"_*
exec sh "$here/make.sh" "$top" "package/$package" "$@"
