#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes, below WORK, what every Buildroot case builds tarnel in: the real
# Buildroot tree unpacked from the offline kit (TREES, as its README says),
# the sources it cannot download, and one output folder (O=) in which the
# toolchain, the host tools, safeclib and the test image's libbrisolt are
# built once; each case then rebuilds tarnel (and libbrisolt) only.
# usage: prepare.sh SOURCE WORK
#   TARNEL_TREES           the kit's folder; by default the checkout's
#                          ../shared/trees
#   TARNEL_BUILDROOT_TREE  a Buildroot tree of one's own, used in place of
#                          the kit's (its sources are then downloaded)
set -eu
source=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
trees=${TARNEL_TREES:-$(dirname "$source")/shared/trees}
say() { echo "prepare.sh: $*"; }
stop() { echo "prepare.sh: $*" >&2; exit 1; }
case $source$work in
*[[:space:]]*) stop "Buildroot cannot work in a path with a blank (make splits it into words), and this row's is '$work': build the recipes row from a checkout whose path has none" ;;
esac
tarball=$trees/buildroot-2026.05.1.tar.xz
if [ -z "${TARNEL_BUILDROOT_TREE-}" ] && [ ! -f "$tarball" ]; then
    stop "no Buildroot tree at $trees: give the offline kit's folder (buildroot-2026.05.1.tar.xz, buildroot-sources/) as TARNEL_TREES, or put it there; or a Buildroot checkout of your own (a machine with the internet) as TARNEL_BUILDROOT_TREE"
fi
rm -rf "$work"
mkdir -p "$work/sources"
if [ -n "${TARNEL_BUILDROOT_TREE-}" ]; then
    [ -f "$TARNEL_BUILDROOT_TREE/Makefile" ] || stop "TARNEL_BUILDROOT_TREE=$TARNEL_BUILDROOT_TREE holds no Buildroot Makefile"
    ln -s "$(cd "$TARNEL_BUILDROOT_TREE" && pwd)" "$work/buildroot"
else
    tar -xJf "$tarball" -C "$work"
    mv "$work/buildroot-2026.05.1" "$work/buildroot"
    for archive in "$trees"/buildroot-sources/*.tar.xz; do
        tar -xJf "$archive" -C "$work/sources"
    done
fi
toolchain=$(sh "$source/scripts/musl-toolchain.sh" | tail -n 1)
[ -f "$toolchain/mips-linux-musl/usr/include/linux/version.h" ] ||
    stop "the toolchain $toolchain has no kernel headers (scripts/musl-toolchain.sh installs them)"
echo "$toolchain" >"$work/toolchain"

# The test image's libbrisolt from a clean copy of the checkout.
mkdir -p "$work/checkout"
git -C "$source" ls-files -z | (cd "$source" && xargs -0 tar -cf - --) | tar -xf - -C "$work/checkout"
sed "s|@TOOLCHAIN@|$toolchain|" "$here/musl.defconfig" >"$work/base.defconfig"
sh "$here/buildroot.sh" "$work" "$work/O" "$work/base.defconfig" \
    "$work/checkout/packaging/buildroot:$work/checkout/packaging/buildroot-test-image"
start=$(date +%s)
sh "$here/buildroot.sh" "$work" "$work/O" - - all >"$work/prepare.log" 2>&1 ||
    { tail -n 40 "$work/prepare.log"; stop "the tree's toolchain, host tools and libraries did not build (log: $work/prepare.log)"; }
say "the toolchain, host tools, safeclib and libbrisolt built in $(($(date +%s) - start)) s"
