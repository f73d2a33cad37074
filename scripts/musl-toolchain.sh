#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds a cross toolchain for the device's ABI (big-endian MIPS32r2, o32,
# soft-float, musl) from Debian's packages: gcc-12-source's upstream tarball,
# musl by apt-get source, binutils-mips-linux-gnu, the kernel's headers of
# linux-libc-dev-mips-cross (so that Buildroot takes it as an external
# toolchain). It installs what it needs, builds in build-<name>/ beside the
# root (deleted after), tries the result under qemu-mips-static, and reuses a
# whole root (.complete), named by the versions:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/tarnel/mips-linux-musl-sf-gcc<version>-musl<version>/
# Progress goes to stderr, the build's output to <name>.log, whose tail a
# failing step shows; the last line of stdout is the root:
#   root=$(sh scripts/musl-toolchain.sh | tail -n 1)
set -eu

# A newer gcc: GCC_MAJOR=13, and gcc-13-source in scripts/install-deps.sh.
GCC_MAJOR=12
target=mips-linux-musl
top=$(cd "$(dirname "$0")/.." && pwd)
say() { echo "musl-toolchain: $*" >&2; }
die() { say "$*"; exit 1; }

# What the machine's environment must not bring into the build.
unset CC CXX CPP CFLAGS CXXFLAGS CPPFLAGS LDFLAGS LIBS MAKEFLAGS MFLAGS \
    MAKELEVEL GNUMAKEFLAGS CROSS_COMPILE ARCH GCC_EXEC_PREFIX COMPILER_PATH \
    LIBRARY_PATH C_INCLUDE_PATH CPLUS_INCLUDE_PATH CPATH
export LC_ALL=C
sh "$top/scripts/install-deps.sh" musl-toolchain >&2

# musl's source version, as the machine's package lists offer it.
musl_version() {
    apt-cache show --no-all-versions musl 2>/dev/null | awk '
        /^Version:/ { v = $2 }
        /^Source:/ && $3 ~ /^\(/ { s = $3; gsub(/[()]/, "", s) }
        END { print (s != "" ? s : v) }'
}
gcc_version=$(dpkg-query -W -f='${Version}' "gcc-$GCC_MAJOR-source")
if [ -z "$(musl_version)" ]; then
    say "the package lists know no musl: apt-get update"
    if [ "$(id -u)" -eq 0 ]; then apt-get update -q; else sudo apt-get update -q; fi >&2
fi
musl_version=$(musl_version)
[ -n "$musl_version" ] || die "no package musl in the machine's package lists"

name=mips-linux-musl-sf-gcc$gcc_version-musl$musl_version
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tarnel
root=$cache/$name sysroot=$cache/$name/$target log=$cache/$name.log
scratch=$cache/build-$name apt=$cache/build-$name/apt gcc_build=$cache/build-$name/gcc-build
mkdir -p "$cache"
# One build at a time for each toolchain.
exec 9>"$cache/$name.lock"
flock 9

# The kernel's headers from Debian's linux-libc-dev-mips-cross (the same for
# any MIPS C library), added where musl's are (no file of musl's replaced),
# and usr/include, the folder a Buildroot external toolchain copies into its
# staging: the same files, hard-linked, without gcc's C++ headers, which the
# compilers find in their own place. A root built before these steps gains
# them here, with no new build of gcc.
kernel_headers() {
    headers=/usr/mips-linux-gnu/include
    [ -f "$headers/linux/version.h" ] || die "no $headers/linux/version.h: install linux-libc-dev-mips-cross"
    # The folders that package ships, and nothing else of that folder: glibc's
    # and libstdc++'s MIPS headers live there too when their packages are in.
    folders=$(dpkg-query -L linux-libc-dev-mips-cross | sed -n 's|^/usr/mips-linux-gnu/include/\([^/]*\)$|\1|p')
    [ -n "$folders" ] || die "linux-libc-dev-mips-cross lists no folder of $headers"
    for dir in $folders; do
        cp -Rn "$headers/$dir" "$sysroot/include/"
    done
    rm -rf "$sysroot/usr/include.new"
    mkdir -p "$sysroot/usr"
    cp -al "$sysroot/include" "$sysroot/usr/include.new"
    rm -rf "$sysroot/usr/include.new/c++"
    rm -rf "$sysroot/usr/include"
    mv "$sysroot/usr/include.new" "$sysroot/usr/include"
    : >"$root/.kernel-headers"
}
if [ -f "$root/.complete" ]; then
    [ -f "$root/.kernel-headers" ] || { say "adding the kernel's headers to $root"; kernel_headers; }
    echo "$root"
    exit 0
fi

jobs=$(nproc) start=$(date +%s)
rm -rf "$root" "$scratch" "$log"
mkdir -p "$scratch/musl" "$gcc_build" "$apt/parts" "$apt/lists/partial" "$root/bin" "$sysroot/bin"
say "building $name with $jobs jobs, in six stages (about 5 minutes with 15 jobs, 10 with 6; log: $log)"

# stage N/M WHAT: says that stage N of M begins, and how long the one before took.
stage_start='' stage=''
stage() {
    now=$(date +%s)
    [ -z "$stage_start" ] || say "  (stage $stage took $((now - stage_start)) s)"
    stage_start=$now stage=$1
    shift
    say "stage $stage: $*"
}

# run DIR COMMAND...: runs COMMAND in DIR with its output in the log, saying
# every 30 s while it runs how long it has run.
# shellcheck source=scripts/ticking.sh
. "$top/scripts/ticking.sh"
logged() {
    cd "$1" && shift && "$@" >>"$log" 2>&1 </dev/null
}
run() {
    dir=$1
    shift
    echo "+ (cd $dir && $*)" >>"$log"
    # A subshell, so that logged's cd stays in it.
    (ticking 30 "musl-toolchain:   stage $stage" logged "$dir" "$@") && return 0
    say "failed in $dir: $*; the log's last lines ($log):"
    tail -n 60 "$log" >&2
    exit 1
}

# Debian's MIPS binutils under the target's names, where gcc's configure (on
# PATH) and the installed driver (in <root>/<target>/bin) look for them.
for tool in addr2line ar as c++filt elfedit gprof ld ld.bfd nm objcopy \
    objdump ranlib readelf size strings strip; do
    [ -x "/usr/bin/mips-linux-gnu-$tool" ] || die "no /usr/bin/mips-linux-gnu-$tool"
    ln -s "/usr/bin/mips-linux-gnu-$tool" "$root/bin/$target-$tool"
    ln -s "../../bin/$target-$tool" "$sysroot/bin/$tool"
done
export PATH="$root/bin:$PATH"

stage 1/6 "musl $musl_version: apt-get source, with deb-src entries of the scratch folder's own"
# Each deb822 entry whose Types holds deb, and each one-line deb entry, as deb-src.
for file in /etc/apt/sources.list.d/*.sources; do
    [ ! -r "$file" ] || awk 'BEGIN { RS = ""; FS = "\n" } {
        types = rest = ""
        for (i = 1; i <= NF; i++)
            if ($i ~ /^[Tt]ypes:/) types = " " substr($i, 7) " "
            else if ($i !~ /^#/) rest = rest $i "\n"
        if (types ~ /[ \t]deb[ \t]/) printf "Types: deb-src\n%s\n", rest }' "$file"
done >"$apt/parts/tarnel-src.sources"
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ ! -r "$file" ] || sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file"
done >"$apt/sources.list"
[ -s "$apt/parts/tarnel-src.sources" ] || [ -s "$apt/sources.list" ] ||
    die "the machine's apt sources name no deb entry to mirror"
set -- -o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts" \
    -o "Dir::State::Lists=$apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= \
    -o APT::Sandbox::User=root
run "$scratch" apt-get "$@" update
run "$scratch/musl" apt-get "$@" source "musl=$musl_version"
set -- "$scratch"/musl/musl-*/Makefile
[ -f "$1" ] || die "apt-get source musl left no source folder"
musl_src=${1%/Makefile}

stage 2/6 "gcc $gcc_version: Debian's upstream tarball, unpacked"
set -- /usr/src/gcc-"$GCC_MAJOR"/gcc-"$GCC_MAJOR".*.tar.xz
[ -f "$1" ] || die "no /usr/src/gcc-$GCC_MAJOR/gcc-$GCC_MAJOR.*.tar.xz"
run "$scratch" tar -xJf "$1"
set -- "$scratch"/gcc-"$GCC_MAJOR".*/gcc/BASE-VER
[ -f "$1" ] || die "the tarball holds no gcc source folder"
gcc_src=${1%/gcc/BASE-VER}

stage 3/6 "musl's headers, gcc's compilers and a static libgcc (about half of the build)"
run "$musl_src" make ARCH=mips prefix= DESTDIR="$sysroot" install-headers
run "$gcc_build" env CFLAGS=-O2 CXXFLAGS=-O2 "$gcc_src/configure" --target="$target" \
    --prefix="$root" --with-sysroot="$sysroot" --with-native-system-header-dir=/include \
    --with-arch=mips32r2 --with-abi=32 --with-float=soft --disable-multilib \
    --enable-languages=c,c++ --enable-threads=posix --enable-tls --enable-__cxa_atexit \
    --enable-shared --enable-static --disable-libsanitizer --disable-libssp \
    --disable-libquadmath --disable-libgomp --disable-libitm --disable-libvtv --disable-lto \
    --disable-nls --disable-werror --disable-bootstrap --without-isl --without-zstd \
    --with-pkgversion="tarnel musl-toolchain, Debian gcc-$GCC_MAJOR-source $gcc_version"
run "$gcc_build" make -j"$jobs" all-gcc
# enable_shared=no reaches libgcc's make, not its configure: the later make builds libgcc_s.
run "$gcc_build" make -j"$jobs" all-target-libgcc MAKE="make enable_shared=no"

stage 4/6 "musl, with that compiler"
run "$musl_src" ./configure --target="$target" --prefix= --syslibdir=/lib --disable-wrapper \
    CC="$gcc_build/gcc/xgcc -B $gcc_build/gcc" LIBCC="$gcc_build/$target/libgcc/libgcc.a" \
    AR="$target-ar" RANLIB="$target-ranlib"
run "$musl_src" make -j"$jobs"
run "$musl_src" make DESTDIR="$sysroot" install

stage 5/6 "the rest of gcc: libgcc_s, libstdc++, and the install (about a third of the build)"
run "$gcc_build" make -j"$jobs"
# make install checks doc/tm.texi against the -dfsg tarball's stub tm.texi.in and fails
# ("genhooks: No place specified to document hook"): the shipped tm.texi is taken as checked.
touch "$gcc_build/gcc/s-tm-texi"
run "$gcc_build" make install

# musl links its loader to /lib/libc.so, which qemu -L would take from the
# build machine: the link is made relative, after gcc's install, whose libtool
# runs the build machine's ldconfig -n on lib/, and that deletes musl's link.
[ -e "$sysroot/lib/libc.so" ] || die "musl installed no lib/libc.so"
ln -sfn libc.so "$sysroot/lib/ld-musl-mips-sf.so.1"
for file in libc.a crt1.o Scrt1.o crti.o crtn.o libstdc++.so.6 libgcc_s.so.1; do
    [ -e "$sysroot/lib/$file" ] || die "the sysroot has no lib/$file"
done

stage 6/6 "a C++ program with exceptions and libstdc++ under qemu-mips-static"
cat >"$scratch/smoke.cpp" <<'EOF'
#include <cstdio>
#include <stdexcept>
#include <string>
int main(int argc, char **) {
    const std::string words = "musl soft-float";
    try {
        words.at(words.size() + argc);
    } catch (const std::out_of_range &) {
        std::printf("%s\n", words.c_str());
    }
}
EOF
run "$scratch" "$root/bin/$target-g++" -std=c++17 -O2 -o smoke smoke.cpp
output=$(qemu-mips-static -L "$sysroot" "$scratch/smoke" 2>&1) || output="failed: $output"
[ "$output" = "musl soft-float" ] || die "the test program under qemu-mips-static printed: $output"

kernel_headers
rm -rf "$scratch"
date -u +%Y-%m-%dT%H:%M:%SZ >"$root/.complete"
say "  (stage $stage took $(($(date +%s) - stage_start)) s)"
say "done in $(($(date +%s) - start)) s: $root"
echo "$root"
