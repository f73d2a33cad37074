#!/bin/sh
# SPDX-License-Identifier: MIT
# tarnel as firmware build systems meet it, simulated on this machine:
#  - the choice of libbrisolt: TARNEL_BRISOLT=device stops where the library
#    is missing and says where it looked; BRISOLT_LIBRARY points at it; the
#    test stand-in of safeclib is refused for a device; a cross build asks for
#    the device's library by default; a missing safeclib says where it looked.
#  - an OpenWrt and a Buildroot build with the CMake arguments of their
#    cmake.mk and cmake-package, against a staging folder that holds a
#    libbrisolt built from the stand-in's sources under the device's name and
#    this machine's safeclib. The build machine's compilers play the target's.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build cross
top=$PWD
work=$top/build/package
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# configure NAME EXPECTED-STATUS EXPECTED-TEXT CMAKE-ARGUMENTS...
configure() {
    name=$1 want_status=$2 want_text=$3
    shift 3
    status=0
    cmake -S . -B "$work/$name" "$@" >"$work/$name.log" 2>&1 || status=$?
    if [ "$want_status" = ok ] && [ "$status" -ne 0 ]; then
        fail "$name: configure failed"; cat "$work/$name.log"
    elif [ "$want_status" = error ] && [ "$status" -eq 0 ]; then
        fail "$name: configure did not stop"
    elif ! tr '\n' ' ' <"$work/$name.log" | tr -s ' ' | grep -qF "$want_text"; then
        fail "$name: configure did not say '$want_text'"; cat "$work/$name.log"
    else
        echo "$name: $want_text"
    fi
}

# The staging folder: what a firmware's other packages would have installed.
stage=$work/staging_dir/target
mkdir -p "$stage/usr/lib/pkgconfig" "$stage/usr/include"
c++ -shared -fPIC -O2 -I entry -I cli -Wl,-soname,libbrisolt.so standin/brisolt_standin.cpp \
    -o "$stage/usr/lib/libbrisolt.so"
safec_lib=$(pkg-config --variable=libdir libsafec)
safec_include=$(pkg-config --variable=includedir libsafec)
cp -P "$safec_lib"/libsafec.so* "$stage/usr/lib/"
cp -r "$safec_include/safeclib" "$stage/usr/include/"
sed "s|^libdir=.*|libdir=\${prefix}/lib|" "$safec_lib/pkgconfig/libsafec.pc" \
    >"$stage/usr/lib/pkgconfig/libsafec.pc"

printf '== configure choices\n'
configure device-missing error "the device's libbrisolt.so was not found. Looked in" \
    -DTARNEL_BRISOLT=device -DBUILD_TESTING=OFF
configure device-preset ok "libbrisolt: the device's, $stage/usr/lib/libbrisolt.so" \
    -DTARNEL_BRISOLT=device -DBRISOLT_LIBRARY="$stage/usr/lib/libbrisolt.so" -DBUILD_TESTING=OFF
configure device-preset-missing error "BRISOLT_LIBRARY is /nonexistent/libbrisolt.so, which does not exist" \
    -DTARNEL_BRISOLT=device -DBRISOLT_LIBRARY=/nonexistent/libbrisolt.so -DBUILD_TESTING=OFF
configure device-with-safeclib-standin error "no tarnel for a device is ever linked against the test stand-in of safeclib" \
    -DTARNEL_BRISOLT=device -DBRISOLT_LIBRARY="$stage/usr/lib/libbrisolt.so" \
    -DTARNEL_SAFECLIB=standin -DBUILD_TESTING=OFF
configure auto-native ok "libbrisolt: the device's was not found; linking the development stand-in" \
    -DBUILD_TESTING=OFF
configure cross-default-is-device error "TARNEL_BRISOLT=device: the device's libbrisolt.so was not found" \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mips-linux-gnu.cmake" -DBUILD_TESTING=OFF
configure cross-without-safeclib error "safeclib (pkg-config module libsafec) was not found. Looked in PKG_CONFIG_LIBDIR=/usr/lib/mips-linux-gnu/pkgconfig" \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mips-linux-gnu.cmake" -DTARNEL_BRISOLT=standin -DBUILD_TESTING=OFF

# check_package NAME: what the package build installs (the suite's install
# check: exactly the command and its manual, no search path), and how it is
# linked.
check_package() {
    name=$1
    sh tests/check_install.sh cmake "$work/$name" "$work/$name-install" readelf ||
        fail "$name: install"
    dynamic=$(readelf -d "$work/$name/cli/tarnel")
    echo "$dynamic" | grep -q 'NEEDED.*\[libbrisolt\.so\]' || fail "$name: does not need libbrisolt.so"
    grep -q "$stage/usr/lib/libbrisolt.so" "$work/$name/cli/CMakeFiles/tarnel.dir/link.txt" ||
        fail "$name: not linked against the staged libbrisolt"
    grep -q "$stage/usr/lib/libsafec.so" "$work/$name/cli/CMakeFiles/tarnel.dir/link.txt" ||
        fail "$name: not linked against the staged safeclib"
    echo "$dynamic" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "$name: the build system's -z now was lost"
    echo "$name: built against the staging folder"
}

# OpenWrt: include $(INCLUDE_DIR)/cmake.mk, with CMAKE_OPTIONS from the README's recipe.
printf '\n== OpenWrt (cmake.mk)\n'
export PKG_CONFIG_LIBDIR="$stage/usr/lib/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$stage"
openwrt_cflags="-Os -pipe -fno-caller-saves -fstack-protector -D_FORTIFY_SOURCE=1 -Wformat -Werror=format-security"
cmake -S . -B "$work/openwrt" \
    -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_VERSION=1 -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_C_FLAGS="$openwrt_cflags" -DCMAKE_CXX_FLAGS="$openwrt_cflags" \
    -DCMAKE_EXE_LINKER_FLAGS:STRING="-L$stage/usr/lib -znow -zrelro" \
    -DCMAKE_FIND_ROOT_PATH="$stage/usr" \
    -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=BOTH \
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_PREFIX_PATH="$stage" \
    -DCMAKE_SKIP_RPATH=TRUE \
    -DCMAKE_EXPORT_NO_PACKAGE_REGISTRY=ON \
    -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=TRUE \
    -DTARNEL_BRISOLT=device -DTARNEL_HARDENING=OFF -DBUILD_TESTING=OFF >"$work/openwrt.log" 2>&1 ||
    { cat "$work/openwrt.log"; exit 1; }
cmake --build "$work/openwrt" --parallel >>"$work/openwrt.log" 2>&1 || { cat "$work/openwrt.log"; exit 1; }
check_package openwrt

# Buildroot: cmake-package, with its toolchain file (less CMAKE_SYSROOT, which
# here would hide the build machine's C library) and TARNEL_CONF_OPTS.
printf '\n== Buildroot (cmake-package)\n'
cat >"$work/toolchainfile.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_FLAGS "-D_LARGEFILE_SOURCE -D_LARGEFILE64_SOURCE -D_FILE_OFFSET_BITS=64 -Os -g0 \${CMAKE_C_FLAGS}" CACHE STRING "Buildroot CFLAGS")
set(CMAKE_CXX_FLAGS "-D_LARGEFILE_SOURCE -D_LARGEFILE64_SOURCE -D_FILE_OFFSET_BITS=64 -Os -g0 \${CMAKE_CXX_FLAGS}" CACHE STRING "Buildroot CXXFLAGS")
set(CMAKE_EXE_LINKER_FLAGS "-Wl,-z,now -Wl,-z,relro \${CMAKE_EXE_LINKER_FLAGS}" CACHE STRING "Buildroot LDFLAGS for executables")
set(CMAKE_INSTALL_SO_NO_EXE 0)
set(CMAKE_FIND_ROOT_PATH "$stage")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "$stage")
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
EOF
cmake -S . -B "$work/buildroot" \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchainfile.cmake" \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_COLOR_MAKEFILE=OFF \
    -DBUILD_DOC=OFF -DBUILD_DOCS=OFF -DBUILD_EXAMPLE=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_TEST=OFF -DBUILD_TESTS=OFF -DBUILD_TESTING=OFF -DBUILD_SHARED_LIBS=ON \
    -DCMAKE_BUILD_TYPE=Release \
    -DTARNEL_BRISOLT=device -DTARNEL_HARDENING=OFF >"$work/buildroot.log" 2>&1 ||
    { cat "$work/buildroot.log"; exit 1; }
cmake --build "$work/buildroot" --parallel >>"$work/buildroot.log" 2>&1 || { cat "$work/buildroot.log"; exit 1; }
check_package buildroot

[ "$failures" -eq 0 ] || exit 1
printf '\npackaging: all checks passed\n'
