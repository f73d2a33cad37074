#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes, below WORK/top, an OpenWrt tree in which the recipe cases build
# tarnel: OpenWrt's own build files (rules.mk, include/, scripts/, copied from
# the tree named below, never kept in this repository: they are GPL-2.0), and
# around them only what a whole OpenWrt tree would have built or written
# itself, each piece below with what it stands for. Then it builds the
# firmware's libsafec (packaging/openwrt/libsafec, from safeclib's release
# tarball) and the test image's libbrisolt (the stand-in, libbrisolt/ here)
# through those files, once, for every case to copy.
# usage: tree.sh SOURCE WORK
#   TARNEL_TREES         the offline kit; default: shared/trees beside the
#                        checkout
#   TARNEL_OPENWRT_TREE  a folder with OpenWrt's files (rules.mk, include/,
#                        scripts/, tools/pkgconf/files/pkg-config), such as an
#                        OpenWrt checkout; default: the kit's openwrt/
#   TARNEL_SAFECLIB_RELEASE  safeclib-3.9.1.tar.xz; default: the kit's
#                        buildroot-sources/
set -eu
source=$(cd "$1" && pwd) work=$2
here=$(cd "$(dirname "$0")" && pwd)
shared=${TARNEL_TREES:-$(dirname "$source")/shared/trees}
tree=${TARNEL_OPENWRT_TREE:-$shared/openwrt}
tarball=${TARNEL_SAFECLIB_RELEASE:-$shared/buildroot-sources/safeclib-3.9.1.tar.xz}
for file in rules.mk include/package.mk include/cmake.mk scripts/ipkg-build tools/pkgconf/files/pkg-config; do
    [ -f "$tree/$file" ] || {
        echo "FAIL: no OpenWrt tree: $tree/$file is missing. Name a folder that holds OpenWrt's" \
            "rules.mk, include/, scripts/ and tools/pkgconf/files/pkg-config (an OpenWrt checkout will do)" \
            "in TARNEL_OPENWRT_TREE, or put the offline kit at $shared" >&2
        exit 1
    }
done
[ -f "$tarball" ] || {
    echo "FAIL: no safeclib release: $tarball is missing. Name safeclib-3.9.1.tar.xz in" \
        "TARNEL_SAFECLIB_RELEASE" >&2
    exit 1
}
toolchain=$(sh "$source/scripts/musl-toolchain.sh" | tail -n 1)
[ -x "$toolchain/bin/mips-linux-musl-gcc" ] || { echo "FAIL: no musl toolchain at '$toolchain'" >&2; exit 1; }

rm -rf "$work"
top=$work/top
mkdir -p "$top"
for part in rules.mk include scripts tools; do cp -R "$tree/$part" "$top/"; done
chmod -R u+w "$top"
host=$top/staging_dir/host/bin
target=$top/staging_dir/target-mips_24kc_musl
cross=$top/staging_dir/toolchain-mips_24kc_gcc-12.2.0_musl
mkdir -p "$host" "$target/stamp" "$target/pkginfo" "$top/tmp" "$top/dl" "$top/package"

# Host tools. OpenWrt's prereq step links these from the build machine into
# staging_dir/host/bin, and its tools/ build the rest; here the machine's own.
for tool in bash sed stat file flock tar xz zstd cmake ninja gcc g++ gzip perl; do
    ln -s "$(command -v "$tool")" "$host/$tool"
done
# tools/pkgconf installs pkgconf as pkg-config.real, behind OpenWrt's wrapper.
ln -s "$(command -v pkgconf)" "$host/pkg-config.real"
cp "$tree/tools/pkgconf/files/pkg-config" "$host/pkg-config"
chmod +x "$host/pkg-config"
# Two tools that OpenWrt builds in tools/, faked (apk is not needed: the
# packages are ipk, CONFIG_USE_APK unset):
# mkhash (tools/mkhash): the hash of stdin or of each file, alone on its line.
# shellcheck disable=SC2016 # the fakes' own lines, written as they are
printf '%s\n' '#!/bin/sh' '# SPDX-License-Identifier: MIT' \
    '# Stands for OpenWrt'\''s tools/mkhash: mkhash md5|sha256 [FILE...]' \
    'algorithm=$1' 'shift' '[ $# -gt 0 ] || set -- -' \
    'for file in "$@"; do "${algorithm}sum" "$file" | cut -d" " -f1; done' >"$host/mkhash"
# fakeroot (tools/fakeroot): the packages are packed as root here, so the
# command is run as it is.
printf '%s\n' '#!/bin/sh' '# SPDX-License-Identifier: MIT' \
    '# Stands for OpenWrt'\''s tools/fakeroot; the packing runs as root already.' 'exec "$@"' >"$host/fakeroot"
chmod +x "$host/mkhash" "$host/fakeroot"

# The toolchain under OpenWrt's names: OpenWrt's toolchain/ build installs
# mips-openwrt-linux-musl-* here; the project's musl toolchain is the same
# ABI under the names mips-linux-musl-*. gcc and g++ are wrappers: OpenWrt's
# patched gcc takes -fhonour-copts, which rules.mk adds, and this one does
# not, so they drop that one word; each run also writes its arguments to
# TARNEL_COMPILER_LOG, for the cases' checks of the flags.
mkdir -p "$cross/bin" "$cross/include/fortify" "$cross/usr/include" "$cross/usr/lib"
ln -s "$toolchain/mips-linux-musl/lib" "$cross/lib"
for tool in "$toolchain"/bin/mips-linux-musl-*; do
    name=mips-openwrt-linux-musl-${tool##*/mips-linux-musl-}
    case $name in
    *-gcc | *-g++)
        # shellcheck disable=SC2016 # the wrapper's own lines
        printf '%s\n' '#!/bin/sh' '# SPDX-License-Identifier: MIT' \
            '# OpenWrt'\''s gcc under its name, without the word -fhonour-copts that only it takes.' \
            '[ -z "${TARNEL_COMPILER_LOG-}" ] || echo "$*" >>"$TARNEL_COMPILER_LOG"' \
            'for word; do shift; [ "$word" = -fhonour-copts ] || set -- "$@" "$word"; done' \
            "exec '$tool' \"\$@\"" >"$cross/bin/$name"
        chmod +x "$cross/bin/$name" ;;
    *) ln -s "$tool" "$cross/bin/$name" ;;
    esac
done
# The C library's package list of provided libraries, which OpenWrt's
# toolchain build writes: the missing-libraries check reads it.
printf '%s\n' ld-musl-mips-sf.so.1 libc.so >"$target/pkginfo/libc.provides"
# package-defaults.mk copies these into an autotools package (libsafec);
# OpenWrt keeps its own copies in scripts/.
cp /usr/share/misc/config.guess /usr/share/misc/config.sub "$top/scripts/"

# The build's copy of scripts/ipkg-build, which is older than package-pack.mk,
# changed in two places so that it runs:
# - under set -e it exits at SVN="$(which svn)" without a word on a machine
#   that has no svn: the lookup may find nothing;
# - package-pack.mk calls it with -m "$(FILE_MODES)", an option this version
#   does not know: it is taken and left unused (no package here sets modes).
# shellcheck disable=SC2016 # the script's own words
sed -i -e 's/^SVN="$(which svn)"$/SVN="$(which svn || :)"/' \
    -e 's/getopts "cg:ho:v"/getopts "cg:ho:vm:"/' -e 's/^\([[:space:]]*\)c ) ;;$/&\n\1m ) ;;/' "$top/scripts/ipkg-build"
if ! grep -q 'which svn || :' "$top/scripts/ipkg-build" || ! grep -q 'm ) ;;' "$top/scripts/ipkg-build"; then
    echo "FAIL: this tree's scripts/ipkg-build is not the one these changes are for" >&2
    exit 1
fi

# The .config that OpenWrt's Kconfig would write for an ath79 (MIPS 24Kc)
# target with these packages; each case adds its own lines (config.sh).
cp "$here/tree.config" "$top/.config"

# The safeclib release, where OpenWrt's download would have put it.
ln -s "$tarball" "$top/dl/$(basename "$tarball")"

# The firmware's two library packages, built as package/Makefile builds them.
cp -R "$source/packaging/openwrt/libsafec" "$top/package/libsafec"
cp -R "$here/libbrisolt" "$top/package/libbrisolt"
for package in libsafec libbrisolt; do
    echo "building $package" >&2
    sh "$here/library.sh" "$top" "$package" "$source" "$work" >"$work/$package.log" 2>&1 ||
        { tail -n 40 "$work/$package.log"; echo "FAIL: the firmware's $package did not build" >&2; exit 1; }
done
echo "tree: $top; staged: $(cd "$target" && find usr/lib -name 'lib*.so*' | sort | tr '\n' ' ')"
