#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the real Buildroot tree that prepare.sh made below WORK on the output
# folder O, offline: local.mk names each source that the kit brings (the
# lines its SOURCES.md gives) and tarnel's, TARNEL_SRC (or WORK's clean copy),
# and libbrisolt's, LIBBRISOLT_SRC (or TARNEL_SRC); TARNEL_TREE_DIR is a
# Buildroot tree other than WORK's.
# usage: buildroot.sh WORK O DEFCONFIG|- BR2_EXTERNAL|- MAKE-ARGUMENTS...
#   With a DEFCONFIG, the configuration is loaded from it as Buildroot
#   loads a defconfig (options it does not know are dropped).
set -eu
work=$1 o=$2 defconfig=$3 externals=$4
shift 4
mkdir -p "$o"
tarnel=${TARNEL_SRC:-$work/checkout}
{
    for source in "$work"/sources/*/; do
        source=${source%/}
        case ${source##*/} in
        tar-*) echo "HOST_TAR_OVERRIDE_SRCDIR = $source" ;;
        pkgconf-*) echo "PKGCONF_OVERRIDE_SRCDIR = $source" ;;
        patchelf-*) echo "PATCHELF_OVERRIDE_SRCDIR = $source" ;;
        safeclib-*) echo "SAFECLIB_OVERRIDE_SRCDIR = $source" ;;
        musl-compat-headers-*) printf '%s\n' "MUSL_COMPAT_HEADERS_OVERRIDE_SRCDIR = $source" \
            "MUSL_COMPAT_HEADERS_SITE = file://$source" "override MUSL_COMPAT_HEADERS_LICENSE_FILES = cdefs.h" ;;
        esac
    done
    # none: the package's source is fetched from its site.
    [ "$tarnel" = none ] || echo "TARNEL_OVERRIDE_SRCDIR = $tarnel"
    [ "${LIBBRISOLT_SRC-}" = none ] || echo "LIBBRISOLT_OVERRIDE_SRCDIR = ${LIBBRISOLT_SRC:-$tarnel}"
} >"$o/local.mk"
# host-tar's configure refuses root unless told.
export FORCE_UNSAFE_CONFIGURE=1
unset MAKEFLAGS MFLAGS MAKELEVEL
jobs=$(nproc)
if [ "$defconfig" != - ]; then
    make -C "${TARNEL_TREE_DIR:-$work/buildroot}" O="$o" BR2_EXTERNAL="$externals" BR2_DEFCONFIG="$defconfig" defconfig >"$o/defconfig.log" 2>&1 ||
        { cat "$o/defconfig.log"; exit 1; }
fi
[ $# -gt 0 ] || exit 0
exec make -C "${TARNEL_TREE_DIR:-$work/buildroot}" O="$o" BR2_JLEVEL="$jobs" "$@"
