#!/bin/sh
# SPDX-License-Identifier: MIT
# tarnel as firmware build systems meet it, simulated on this machine:
#  - the configure-time choices: TARNEL_BRISOLT=device stops where the library
#    is missing and says where it looked; BRISOLT_LIBRARY points at it, and a
#    library without SONAME, or under a versioned name alone, is needed by its
#    name; the test stand-in of safeclib is refused for a device; a cross
#    build asks for the device's library by default; a missing safeclib and a
#    missing emulator say why; the toolchain file keeps the builder's CPU,
#    endianness and optimisation flags.
#  - the recipes in packaging/ checked against each tree's conventions, then
#    built as they are written: GNU make evaluates them against small
#    stand-ins of the trees' include files (packaging/standin/); "make -n"
#    prints what the tree would run (kept in build/package/*.sh), and make
#    runs it, with the environment the stand-in exports. Only the source is
#    replaced, by a copy of this checkout, as each tree does for local work.
#    Each staging folder holds a libbrisolt built from the stand-in's sources
#    under the device's name: without SONAME for OpenWrt, with a versioned
#    one for Buildroot; safeclib is an older release's safec-3.3 for OpenWrt
#    (built from safeclib's stand-in) and this machine's libsafec for
#    Buildroot. The build machine's compilers play the target's.
set -eu
cd "$(dirname "$0")/.."
# The build set brings ninja, with which OpenWrt's cmake.mk builds.
sh scripts/install-deps.sh build test cross package
top=$PWD
work=$top/build/package
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# configure NAME EXPECTED-STATUS EXPECTED-TEXT CMAKE-ARGUMENTS...; sets
# configured to yes when all was as expected.
configure() {
    name=$1 want_status=$2 want_text=$3
    shift 3
    status=0 configured=no
    cmake -S . -B "$work/$name" "$@" >"$work/$name.log" 2>&1 || status=$?
    if [ "$want_status" = ok ] && [ "$status" -ne 0 ]; then
        fail "$name: configure failed"; cat "$work/$name.log"
    elif [ "$want_status" = error ] && [ "$status" -eq 0 ]; then
        fail "$name: configure did not stop"
    elif ! tr '\n' ' ' <"$work/$name.log" | tr -s ' ' | grep -qF "$want_text"; then
        fail "$name: configure did not say '$want_text'"; cat "$work/$name.log"
    else
        echo "$name: $want_text"
        configured=yes
    fi
}

# needs NAME TARNEL EXPECTED: tarnel's NEEDED entries are exactly EXPECTED.
needs() {
    got=$(readelf -d "$2" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
    want=$(echo "$3" | tr ' ' '\n' | sort | tr '\n' ' ')
    if [ "$got" = "$want" ]; then echo "$1: needs $got"; else fail "$1: needs $got, not $want"; fi
}

# A library built from the stand-in's sources: library FILE SONAME-OR-EMPTY
library() {
    soname=
    [ -z "$2" ] || soname=-Wl,-soname,$2
    # shellcheck disable=SC2086
    c++ -shared -fPIC -O2 -I entry -I cli $soname standins/brisolt/brisolt_standin.cpp -o "$1"
}
safec_lib=$(pkg-config --variable=libdir libsafec)
safec_include=$(pkg-config --variable=includedir libsafec)
safec_soname=$(readelf -d "$safec_lib/libsafec.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')

printf '== configure choices\n'
dev=$work/device-lib
mkdir -p "$dev/plain" "$dev/versioned"
library "$dev/plain/libbrisolt.so" ''
library "$dev/versioned/libbrisolt.so.1" libbrisolt.so.1
configure device-missing error "the device's libbrisolt.so was not found. Looked in" \
    -DTARNEL_BRISOLT=device -DBUILD_TESTING=OFF
configure device-preset-missing error "BRISOLT_LIBRARY is /nonexistent/libbrisolt.so, which does not exist" \
    -DTARNEL_BRISOLT=device -DBRISOLT_LIBRARY=/nonexistent/libbrisolt.so -DBUILD_TESTING=OFF
configure device-with-safeclib-standin error "no tarnel for a device is ever linked against the test stand-in of safeclib" \
    -DTARNEL_BRISOLT=device -DBRISOLT_LIBRARY="$dev/plain/libbrisolt.so" \
    -DTARNEL_SAFECLIB=standin -DBUILD_TESTING=OFF
configure auto-native ok "libbrisolt: the device's was not found; linking the development stand-in" \
    -DBUILD_TESTING=OFF
configure cross-default-is-device error "TARNEL_BRISOLT=device: the device's libbrisolt.so was not found" \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mips-linux-gnu.cmake" -DBUILD_TESTING=OFF
configure cross-without-safeclib error "safeclib was not found under either of its pkg-config names, libsafec or safec-<version> (such as safec-3.3). Looked in PKG_CONFIG_LIBDIR=/usr/lib/mips-linux-gnu/pkgconfig" \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mips-linux-gnu.cmake" -DTARNEL_BRISOLT=standin -DBUILD_TESTING=OFF
configure cross-staging-tests error "a staging folder holds no C library for qemu to run the tests with" \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mips-linux-gnu.cmake" -DTARNEL_STAGING_DIR="$dev" \
    -DTARNEL_BRISOLT=standin -DTARNEL_SAFECLIB=standin

# BRISOLT_LIBRARY named outright: without SONAME (a vendor's lib*.so), and a
# versioned file with no libbrisolt.so beside it. Either is needed by its name.
for case in "plain/libbrisolt.so libbrisolt.so" "versioned/libbrisolt.so.1 libbrisolt.so.1"; do
    set -- $case
    name=device-preset-${1%%/*}
    configure "$name" ok "libbrisolt: the device's, $dev/$1" -G Ninja \
        -DTARNEL_BRISOLT=device -DBRISOLT_LIBRARY="$dev/$1" -DBUILD_TESTING=OFF
    if [ "$configured" = yes ]; then
        if cmake --build "$work/$name" >>"$work/$name.log" 2>&1; then
            needs "$name" "$work/$name/cli/tarnel" "$2 $safec_soname libc.so.6"
        else
            fail "$name: build failed"; cat "$work/$name.log"
        fi
    fi
done

# The toolchain file adds a CPU or endianness flag only where the builder gave
# none, and no build type adds an optimisation level after the builder's.
# toolchain_flags NAME CFLAGS EXPECTED-COMPILE-FLAGS
toolchain_flags() {
    rm -rf "$work/${1:?}"
    if CFLAGS=$2 CXXFLAGS=$2 cmake -S . -B "$work/$1" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mips-linux-gnu.cmake" \
        -DTARNEL_BRISOLT=standin -DTARNEL_SAFECLIB=standin -DBUILD_TESTING=OFF -DTARNEL_HARDENING=OFF \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work/$1.log" 2>&1; then
        flags=$(sed -n 's/.*"command": "[^ ]*g++ \(.*\) -o [^ ]*tarnel.dir\/main.cpp.o.*/\1/p' \
            "$work/$1/compile_commands.json" | tr ' ' '\n' | grep -E '^-(O|march|mips[0-9]|E[BL]$|me[bl]$)' | tr '\n' ' ')
        if [ "$flags" = "$3 " ]; then echo "$1: compiles with $3"; else fail "$1: compiles with '$flags', not '$3'"; fi
    else
        fail "$1: configure failed"; cat "$work/$1.log"
    fi
}
toolchain_flags toolchain-default "" "-march=mips32r2 -EB"
toolchain_flags toolchain-builder-cpu "-O2 -march=mips32" "-O2 -march=mips32 -EB"
toolchain_flags toolchain-builder-isa "-O2 -mips32 -EB" "-O2 -mips32 -EB"

# The source of both package builds: this checkout's files as they are now,
# edits included, without its build folders.
source_copy() {
    rm -rf "$1"
    mkdir -p "$1"
    git ls-files --cached --others --exclude-standard | while IFS= read -r file; do
        [ -e "$file" ] && echo "$file"
    done | tar -cf - -T - | tar -xf - -C "$1"
}

# check_package NAME BUILD_DIR PACKAGE_ROOT STAGING EXPECTED-NEEDED LOG: how the
# package's tarnel is linked and what it exports (the suite's ELF check), what
# the package holds, and a request sent through the staged libraries.
check_package() {
    name=$1 build=$2 root=$3 staging=$4 expected=$5 log=$6
    tarnel=$root/usr/sbin/tarnel
    sh tests/check_elf.sh readelf nm "$build/cli/tarnel" >"$work/$name-elf.log" 2>&1 ||
        { fail "$name: ELF check"; cat "$work/$name-elf.log"; }
    sh tests/check_install.sh cmake "$build" "$work/$name-install" readelf >/dev/null ||
        fail "$name: cmake --install"
    files=$(cd "$root" && find . -type f -o -type l | sort | tr '\n' ' ')
    [ "$files" = "./usr/sbin/tarnel " ] || fail "$name: the package holds $files"
    needs "$name" "$tarnel" "$expected"
    grep -qF "libbrisolt: the device's, $staging/usr/lib/libbrisolt.so" "$log" ||
        fail "$name: configure did not take the staged libbrisolt"
    readelf -d "$tarnel" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "$name: the build system's -z now was lost"
    status=0
    out=$(LD_LIBRARY_PATH=$staging/usr/lib "$tarnel" -O DEL -I br0 2>&1) || status=$?
    case "$status $out" in
    "0 libbrisolt stand-in: delete lan \"br0\""*) echo "$name: a request reaches the staged library" ;;
    *) fail "$name: a request through the staged libraries gave $status: $out" ;;
    esac
}

printf '\n== recipes against each tree'"'"'s conventions\n'
openwrt=$work/openwrt
openwrt_make="make --no-print-directory -C $top/packaging/openwrt/tarnel TOPDIR=$top/packaging/standin/openwrt OUT=$openwrt USE_SOURCE_DIR=$work/openwrt-source"
# shellcheck disable=SC2086
sh packaging/check-conventions.sh $openwrt_make || fail "the recipes' conventions"

# OpenWrt: the package Makefile, with its tree's rules.mk, package.mk and cmake.mk.
printf '\n== OpenWrt (packaging/openwrt/tarnel/Makefile)\n'
stage=$openwrt/staging_dir/target-x86_64
mkdir -p "$stage/usr/lib/pkgconfig" "$stage/usr/include" "$stage/pkginfo"
library "$stage/usr/lib/libbrisolt.so" ''
c++ -shared -fPIC -O2 -I"$safec_include/safeclib" -Wl,-soname,libsafec-3.3.so.3 \
    standins/safeclib/safeclib_standin.cpp -o "$stage/usr/lib/libsafec-3.3.so.3"
ln -s libsafec-3.3.so.3 "$stage/usr/lib/libsafec-3.3.so"
cp -r "$safec_include/safeclib" "$stage/usr/include/"
cat >"$stage/usr/lib/pkgconfig/safec-3.3.pc" <<'PC'
prefix=/usr
exec_prefix=${prefix}
libdir=${prefix}/lib
includedir=${prefix}/include

Name: safec
Description: safeclib as an older release installs it
Version: 3.3
Libs: -L${libdir} -lsafec-3.3
Cflags: -I${includedir}/safeclib
PC
# What the firmware's library packages and libc provide.
echo libbrisolt.so >"$stage/pkginfo/libbrisolt.provides"
echo libsafec-3.3.so.3 >"$stage/pkginfo/libsafec.provides"
echo "libc.so.6 ld-linux-x86-64.so.2 libgcc_s.so.1" >"$stage/pkginfo/libc.provides"
source_copy "$work/openwrt-source"
$openwrt_make -n compile >"$work/openwrt.sh"
echo "what the tree runs, as make prints it: $work/openwrt.sh"
if $openwrt_make compile >"$work/openwrt.log" 2>&1; then
    pkg=$openwrt/build_dir/target-x86_64/tarnel-1.0.0
    check_package openwrt "$pkg" "$pkg/ipkg-x86_64/tarnel" "$stage" \
        "libbrisolt.so libsafec-3.3.so.3 libc.so.6" "$openwrt.log"
    grep -qF 'safeclib: pkg-config module safec-3.3' "$openwrt.log" ||
        fail "openwrt: configure did not take safeclib as safec-3.3"
    grep -q '^ninja: Entering directory' "$openwrt.log" || fail "openwrt: not built with ninja"
else
    fail "openwrt: the package build failed"; tail -n 30 "$work/openwrt.log"
fi

# Buildroot: the package's files, with its tree's pkg-cmake and toolchain file.
printf '\n== Buildroot (packaging/buildroot/package/tarnel/)\n'
buildroot=$work/buildroot
stage=$buildroot/staging
mkdir -p "$stage/usr/lib/pkgconfig" "$stage/usr/include"
library "$stage/usr/lib/libbrisolt.so.1" libbrisolt.so.1
ln -s libbrisolt.so.1 "$stage/usr/lib/libbrisolt.so"
cp -P "$safec_lib"/libsafec.so* "$stage/usr/lib/"
cp -r "$safec_include/safeclib" "$stage/usr/include/"
sed "s|^libdir=.*|libdir=\${prefix}/lib|" "$safec_lib/pkgconfig/libsafec.pc" \
    >"$stage/usr/lib/pkgconfig/libsafec.pc"
source_copy "$work/buildroot-source"
echo "TARNEL_OVERRIDE_SRCDIR = $work/buildroot-source" >"$buildroot/local.mk"
buildroot_make="make --no-print-directory -C $top/packaging/standin/buildroot O=$buildroot PACKAGE_DIR=$top/packaging/buildroot/package"
$buildroot_make STAGED_PACKAGES="safeclib libbrisolt" -n tarnel >"$work/buildroot.sh"
echo "what the tree runs, as make prints it: $work/buildroot.sh"
if $buildroot_make STAGED_PACKAGES="safeclib libbrisolt" tarnel >"$work/buildroot.log" 2>&1; then
    check_package buildroot "$buildroot/build/tarnel-custom/buildroot-build" "$buildroot/target" "$stage" \
        "libbrisolt.so.1 $safec_soname libc.so.6" \
        "$buildroot.log"
    grep -qF "safeclib: pkg-config module libsafec, $stage/usr/lib/libsafec.so" "$buildroot.log" ||
        fail "buildroot: configure did not take the staged libsafec"
else
    fail "buildroot: the package build failed"; tail -n 30 "$work/buildroot.log"
fi

[ "$failures" -eq 0 ] || exit 1
printf '\npackaging: all checks passed\n'
