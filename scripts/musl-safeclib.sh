#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds safeclib 3.9.1, the release that the device's firmware ships, with the
# toolchain of scripts/musl-toolchain.sh for the device's ABI (big-endian
# MIPS32r2, o32, soft-float, musl), configured as Buildroot's safeclib package
# configures it (--disable-hardening, -std=c99; shared only), and stages it as
# a firmware does: a target root whose lib/ is the toolchain's C library and
# whose usr/ holds safeclib, found through pkg-config with
#   PKG_CONFIG_LIBDIR=<root>/usr/lib/pkgconfig PKG_CONFIG_SYSROOT_DIR=<root>
# The release's tarball, the first that is given:
#   TARNEL_SAFECLIB_RELEASE  the path of a safeclib-3.9.1.tar.* release
#   TARNEL_TREES             the offline kit (default: ../shared/trees beside
#                            the checkout), its buildroot-sources/safeclib-3.9.1.tar.xz,
#                            whose sha256 is pinned below
# It builds in build-<name>/ beside the root (deleted after), tries the result
# under qemu-mips-static, and reuses a whole root (.complete), named by the
# versions, the tarball's hash and the toolchain's name:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/tarnel/safeclib3.9.1-<sha256:12>-<toolchain>/
# Progress goes to stderr, the build's output to <name>.log; the last line
# of stdout is the root:
#   root=$(sh scripts/musl-safeclib.sh | tail -n 1)
set -eu

version=3.9.1
kit_sha256=0936298db21be6971ddd23267970d823b0ae5feeea81c1fcffec4c258fd599e7
target=mips-linux-musl
top=$(cd "$(dirname "$0")/.." && pwd)
say() { echo "musl-safeclib: $*" >&2; }
die() { say "$*"; exit 1; }

unset CC CXX CPP CFLAGS CXXFLAGS CPPFLAGS LDFLAGS LIBS MAKEFLAGS MFLAGS MAKELEVEL GNUMAKEFLAGS \
    PKG_CONFIG_LIBDIR PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR CONFIG_SITE
export LC_ALL=C
sh "$top/scripts/install-deps.sh" musl-safeclib >&2

if [ -n "${TARNEL_SAFECLIB_RELEASE-}" ]; then
    tarball=$TARNEL_SAFECLIB_RELEASE
    [ -f "$tarball" ] || die "TARNEL_SAFECLIB_RELEASE names $tarball, which is not a file"
else
    trees=${TARNEL_TREES:-$(dirname "$top")/shared/trees}
    tarball=$trees/buildroot-sources/safeclib-$version.tar.xz
    [ -f "$tarball" ] || die "no safeclib $version release: $tarball is missing. Supply the offline" \
        "kit there (or name its folder with TARNEL_TREES=), or name a safeclib-$version" \
        "release tarball with TARNEL_SAFECLIB_RELEASE="
fi
sha256=$(sha256sum "$tarball" | cut -d' ' -f1)
[ -n "${TARNEL_SAFECLIB_RELEASE-}" ] || [ "$sha256" = "$kit_sha256" ] ||
    die "$tarball has sha256 $sha256, not the kit's $kit_sha256"

toolchain=$(sh "$top/scripts/musl-toolchain.sh" | tail -n 1)
[ -x "$toolchain/bin/$target-gcc" ] || die "scripts/musl-toolchain.sh gave no toolchain"

name=safeclib$version-$(echo "$sha256" | cut -c1-12)-${toolchain##*/}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tarnel
root=$cache/$name log=$cache/$name.log scratch=$cache/build-$name
mkdir -p "$cache"
exec 9>"$cache/$name.lock"
flock 9
[ ! -f "$root/.complete" ] || { echo "$root"; exit 0; }

jobs=$(nproc) start=$(date +%s)
rm -rf "$root" "$scratch" "$log"
mkdir -p "$root" "$scratch/build"
say "building $name with $jobs jobs (log: $log)"

run() {
    dir=$1
    shift
    echo "+ (cd $dir && $*)" >>"$log"
    (cd "$dir" && "$@") >>"$log" 2>&1 </dev/null && return
    say "failed in $dir: $*; the log's last lines ($log):"
    tail -n 60 "$log" >&2
    exit 1
}

run "$scratch" tar -xf "$tarball"
source=$scratch/safeclib-$version
[ -x "$source/configure" ] || die "$tarball holds no safeclib-$version/configure (a release tarball has it)"
found=$(sed -n "s/^PACKAGE_VERSION='\(.*\)'$/\1/p" "$source/configure")
[ "$found" = "$version" ] || die "$tarball is safeclib '$found', not $version"

# The C library and the C++ runtime are the toolchain's, as in a firmware's
# staging folder; safeclib goes below usr/.
ln -s "$toolchain/$target/lib" "$root/lib"
export PATH="$toolchain/bin:$PATH"
run "$scratch/build" "$source/configure" --host="$target" --build="$("$source/build-aux/config.guess")" \
    --prefix=/usr --enable-shared --disable-static --disable-hardening --disable-doc \
    CC="$target-gcc" CFLAGS="-Os -pipe -std=c99"
run "$scratch/build" make -j"$jobs"
run "$scratch/build" make DESTDIR="$root" install
# libtool's archive names the library by its path without the root.
rm -f "$root/usr/lib/libsafec.la"
for file in usr/lib/libsafec.so usr/lib/libsafec.so.3 usr/lib/pkgconfig/libsafec.pc \
    usr/include/safeclib/safe_mem_lib.h usr/include/safeclib/safe_str_lib.h; do
    [ -e "$root/$file" ] || die "the install left no $file"
done

say "a program that calls memset_s and strncpy_s under qemu-mips-static"
cat >"$scratch/smoke.c" <<'EOF'
#include <safe_mem_lib.h>
#include <safe_str_lib.h>
#include <stdio.h>
int main(void)
{
    char name[8];
    if (memset_s(name, sizeof name, 'x', sizeof name) != EOK || strncpy_s(name, sizeof name, "br0", 3) != EOK)
        return 1;
    printf("%s ", name);
    printf("%d\n", strncpy_s(name, sizeof name, "too long a name", 15) == ESNOSPC);
    return 0;
}
EOF
run "$scratch" "$target-gcc" -std=c99 -Os -I"$root/usr/include/safeclib" -o smoke smoke.c \
    -L"$root/usr/lib" -lsafec
output=$(qemu-mips-static -L "$root" "$scratch/smoke" 2>&1) || output="failed: $output"
[ "$output" = "br0 1" ] || die "the test program under qemu-mips-static printed: $output"

rm -rf "$scratch"
echo "$sha256 $(basename "$tarball") $(date -u +%Y-%m-%dT%H:%M:%SZ)" >"$root/.complete"
say "done in $(($(date +%s) - start)) s, $(du -sk "$root" | cut -f1) KiB kept: $root"
echo "$root"
