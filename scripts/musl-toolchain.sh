#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds a cross toolchain for the device's ABI (32-bit big-endian MIPS32r2,
# o32, soft-float, musl) from Debian's own source packages, caches it outside
# the checkout, and prints where it is.
# usage: sh scripts/musl-toolchain.sh
#   root=$(sh scripts/musl-toolchain.sh | tail -n 1)
# The last line of the standard output is the toolchain's root; progress goes
# to the standard error, the build's output to a log beside the root, whose
# tail is printed when a step fails. It installs what it needs (apt-get).
#
# Sources, pinned by name (see GCC_MAJOR for a newer gcc):
#   gcc:  Debian's gcc-12-source, the tarball /usr/src/gcc-12/gcc-*-dfsg.tar.xz
#         (upstream gcc without Debian's patches)
#   musl: Debian's source package musl, from `apt-get source` with a deb-src
#         list of this script's own, made from the machine's deb entries, in
#         the scratch folder (nothing under /etc is written)
#   binutils: Debian's binutils-mips-linux-gnu, under mips-linux-musl-* names
# Root: ${XDG_CACHE_HOME:-$HOME/.cache}/tarnel/
#   mips-linux-musl-sf-gcc<gcc-12-source version>-musl<musl version>/
# with
#   bin/mips-linux-musl-gcc, -g++, -cpp; -as, -ld, -ar, -ranlib, -nm,
#       -objcopy, -objdump, -readelf, -strip, -strings, -size, -addr2line:
#       links to /usr/bin/mips-linux-gnu-*
#   mips-linux-musl/    the sysroot (gcc's --with-sysroot; qemu-mips-static -L)
#     include/          musl's headers; include/c++/<gcc version>/ libstdc++'s
#     lib/              libc.so, libc.a, crt1.o, Scrt1.o, rcrt1.o, crti.o,
#                       crtn.o; ld-musl-mips-sf.so.1 -> libc.so (relative);
#                       libstdc++.so.6, libstdc++.a, libgcc_s.so.1,
#                       libatomic.so.1
#     bin/              as, ld, ... as gcc looks for them
#   lib/gcc/mips-linux-musl/<gcc version>/  libgcc.a, libgcc_eh.a,
#                       crtbegin*.o, crtend*.o
#   .complete           written last: the toolchain is whole
# A whole toolchain is left as it is. The build runs in build-<name>/ beside
# the root and is deleted once the root is whole: about 2.1 GB at most, and
# 400 s on 15 cores; the root takes 150 MB, its log (<name>.log) 11 MB.
set -eu

# A newer gcc: GCC_MAJOR=13 takes gcc-13-source and /usr/src/gcc-13/ (the
# package list in scripts/install-deps.sh names gcc-12-source too).
GCC_MAJOR=12
target=mips-linux-musl

top=$(cd "$(dirname "$0")/.." && pwd)
say() { echo "musl-toolchain: $*" >&2; }

# What the machine's environment must not bring into the build.
unset CC CXX CPP CFLAGS CXXFLAGS CPPFLAGS LDFLAGS LIBS MAKEFLAGS MFLAGS \
    MAKELEVEL GNUMAKEFLAGS CROSS_COMPILE ARCH GCC_EXEC_PREFIX COMPILER_PATH \
    LIBRARY_PATH C_INCLUDE_PATH CPLUS_INCLUDE_PATH CPATH
export LC_ALL=C

sh "$top/scripts/install-deps.sh" musl-toolchain >&2

# The versions that name the toolchain: the installed gcc-N-source, and the
# source version of the musl that the machine's package lists offer.
gcc_version=$(dpkg-query -W -f='${Version}' "gcc-$GCC_MAJOR-source")
musl_version() {
    apt-cache show --no-all-versions musl 2>/dev/null | awk '
        /^Version:/ { v = $2 }
        /^Source:/ && $3 ~ /^\(/ { s = $3; gsub(/[()]/, "", s) }
        END { print (s != "" ? s : v) }'
}
musl_version=$(musl_version)
if [ -z "$musl_version" ]; then
    say "the package lists know no musl: apt-get update"
    sudo=
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q >&2
    musl_version=$(musl_version)
fi
[ -n "$musl_version" ] || { say "no package musl in the machine's package lists"; exit 1; }

name=mips-linux-musl-sf-gcc$gcc_version-musl$musl_version
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tarnel
root=$cache/$name
sysroot=$root/$target
mkdir -p "$cache"

# One build at a time for each toolchain.
if command -v flock >/dev/null 2>&1; then
    exec 9>"$cache/$name.lock"
    flock 9
fi

if [ -f "$root/.complete" ]; then
    echo "$root"
    exit 0
fi

scratch=$cache/build-$name
log=$cache/$name.log
jobs=$(nproc)
start=$(date +%s)
rm -rf "$root" "$scratch"
mkdir -p "$scratch" "$root/bin" "$sysroot/bin"
: >"$log"
say "building $name with $jobs jobs (log: $log)"

# run DIR COMMAND...: runs COMMAND in DIR with its output in the log.
run() {
    dir=$1
    shift
    echo "+ (cd $dir && $*)" >>"$log"
    if ! (cd "$dir" && "$@") >>"$log" 2>&1 </dev/null; then
        say "failed in $dir: $*"
        say "the log's last lines ($log):"
        tail -n 60 "$log" >&2
        exit 1
    fi
}
elapsed() { echo "$(($(date +%s) - start)) s"; }

# Debian's MIPS binutils under the target's names, where gcc's configure
# (on PATH) and the installed driver (in <root>/<target>/bin) look for them.
for tool in addr2line ar as c++filt elfedit gprof ld ld.bfd nm objcopy \
    objdump ranlib readelf size strings strip; do
    [ -x "/usr/bin/mips-linux-gnu-$tool" ] || { say "no /usr/bin/mips-linux-gnu-$tool"; exit 1; }
    ln -s "/usr/bin/mips-linux-gnu-$tool" "$root/bin/$target-$tool"
done
for tool in ar as ld ld.bfd nm objcopy objdump ranlib readelf strip; do
    ln -s "../../bin/$target-$tool" "$sysroot/bin/$tool"
done
PATH=$root/bin:$PATH
export PATH

say "musl $musl_version: apt-get source, with deb-src entries made from the machine's deb entries"
apt=$scratch/apt
mkdir -p "$apt/parts" "$apt/lists/partial" "$scratch/musl"
# Each deb822 entry whose Types holds deb, as the same entry for deb-src.
for file in /etc/apt/sources.list.d/*.sources; do
    [ -r "$file" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
        {
            types = ""; rest = ""
            for (i = 1; i <= NF; i++) {
                if ($i ~ /^[Tt]ypes:/) types = " " substr($i, 7) " "
                else if ($i !~ /^#/) rest = rest $i "\n"
            }
            if (types ~ /[ \t]deb[ \t]/) printf "Types: deb-src\n%s\n", rest
        }' "$file"
done >"$apt/parts/tarnel-src.sources"
# Each one-line deb entry, as deb-src.
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -r "$file" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file"
done >"$apt/sources.list"
[ -s "$apt/parts/tarnel-src.sources" ] || [ -s "$apt/sources.list" ] ||
    { say "the machine's apt sources name no deb entry to mirror"; exit 1; }
set -- -o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts" \
    -o "Dir::State::Lists=$apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= \
    -o APT::Sandbox::User=root
run "$scratch" apt-get "$@" update
run "$scratch/musl" apt-get "$@" source "musl=$musl_version"
set --
musl_src=
for dir in "$scratch"/musl/musl-*/; do
    [ -f "$dir/Makefile" ] && musl_src=${dir%/}
done
[ -n "$musl_src" ] || { say "apt-get source musl left no source folder"; exit 1; }

say "gcc $gcc_version: unpacking Debian's tarball"
tarball=
for file in /usr/src/gcc-"$GCC_MAJOR"/gcc-"$GCC_MAJOR".*.tar.xz; do
    [ -f "$file" ] && tarball=$file
done
[ -n "$tarball" ] || { say "no /usr/src/gcc-$GCC_MAJOR/gcc-$GCC_MAJOR.*.tar.xz"; exit 1; }
run "$scratch" tar -xJf "$tarball"
gcc_src=
for dir in "$scratch"/gcc-"$GCC_MAJOR".*/; do
    [ -f "$dir/gcc/BASE-VER" ] && gcc_src=${dir%/}
done
[ -n "$gcc_src" ] || { say "$tarball holds no gcc source folder"; exit 1; }

say "musl's headers into the sysroot ($(elapsed))"
run "$musl_src" make ARCH=mips prefix= DESTDIR="$sysroot" install-headers

say "gcc's compilers and a static libgcc ($(elapsed))"
gcc_build=$scratch/gcc-build
mkdir -p "$gcc_build"
run "$gcc_build" env CFLAGS=-O2 CXXFLAGS=-O2 "$gcc_src/configure" \
    --target="$target" --prefix="$root" \
    --with-sysroot="$sysroot" --with-native-system-header-dir=/include \
    --with-arch=mips32r2 --with-abi=32 --with-float=soft --disable-multilib \
    --enable-languages=c,c++ --enable-threads=posix --enable-tls \
    --enable-__cxa_atexit --enable-shared --enable-static \
    --disable-libsanitizer --disable-libssp --disable-libquadmath \
    --disable-libgomp --disable-libitm --disable-libvtv --disable-lto \
    --disable-nls --disable-werror --disable-bootstrap \
    --without-isl --without-zstd \
    --with-pkgversion="tarnel musl-toolchain, Debian gcc-$GCC_MAJOR-source $gcc_version"
run "$gcc_build" make -j"$jobs" all-gcc
# enable_shared=no reaches only libgcc's make, not its configure, so that the
# later make still builds libgcc_s.
run "$gcc_build" make -j"$jobs" all-target-libgcc MAKE="make enable_shared=no"

say "musl with that compiler ($(elapsed))"
run "$musl_src" ./configure --target="$target" --prefix= --syslibdir=/lib \
    --disable-wrapper \
    CC="$gcc_build/gcc/xgcc -B $gcc_build/gcc" \
    LIBCC="$gcc_build/$target/libgcc/libgcc.a" \
    AR="$target-ar" RANLIB="$target-ranlib"
run "$musl_src" make -j"$jobs"
run "$musl_src" make DESTDIR="$sysroot" install

say "the rest of gcc: libgcc_s, libstdc++ ($(elapsed))"
run "$gcc_build" make -j"$jobs"
# The -dfsg tarball's doc/tm.texi.in is a stub without the hooks' places,
# and make install would check doc/tm.texi against it and fail (genhooks: No
# place specified to document hook): the shipped tm.texi is taken as checked.
touch "$gcc_build/gcc/s-tm-texi"
run "$gcc_build" make install

# musl links its loader to /lib/libc.so, which qemu -L would take from the
# build machine: the link is made relative, inside the sysroot. It is made
# after gcc's install, whose libtool runs the build machine's ldconfig -n on
# the sysroot's lib/, and that deletes musl's link.
loader=$sysroot/lib/ld-musl-mips-sf.so.1
[ -e "$sysroot/lib/libc.so" ] || { say "musl installed no lib/libc.so"; exit 1; }
rm -f "$loader"
ln -s libc.so "$loader"
# The loader looks in /lib: gcc installs the target's libraries there.
for file in libc.so libc.a crt1.o Scrt1.o crti.o crtn.o libstdc++.so.6 libgcc_s.so.1; do
    [ -e "$sysroot/lib/$file" ] || { say "the sysroot has no lib/$file"; exit 1; }
done

say "a C++ program with exceptions and libstdc++ under qemu-mips-static ($(elapsed))"
cat >"$scratch/smoke.cpp" <<'EOF'
#include <stdexcept>
#include <string>
#include <vector>
#include <cstdio>
int main(int argc, char **) {
    std::vector<std::string> words{"musl", "soft-float"};
    try {
        if (argc > 0)
            throw std::runtime_error(words[0] + " " + words.at(1));
    } catch (const std::exception &e) {
        std::printf("%s\n", e.what());
    }
    return 0;
}
EOF
run "$scratch" "$root/bin/$target-g++" -std=c++17 -O2 -o smoke smoke.cpp
output=$(qemu-mips-static -L "$sysroot" "$scratch/smoke" 2>&1) || output="failed: $output"
[ "$output" = "musl soft-float" ] ||
    { say "the test program under qemu-mips-static printed: $output"; exit 1; }

rm -rf "$scratch"
date -u +%Y-%m-%dT%H:%M:%SZ >"$root/.complete"
say "done in $(elapsed): $root"
echo "$root"
