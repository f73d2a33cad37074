#!/bin/sh
# SPDX-License-Identifier: MIT
# The suite under the flags and compilers that distributions and firmware
# build systems use, each with warnings as errors:
#   lto      CFLAGS/CXXFLAGS="-O2 -flto=auto -ffat-lto-objects", a distribution's default
#   clang    clang and clang++, linked with lld
#   fortify  a compiler that defines _FORTIFY_SOURCE itself, as Ubuntu's gcc does
#   c++20, c++23 with g++ and clang++: the sources build as any standard from C++17
# and checks that a builder's RELRO or binding choice, in any spelling, is left
# alone.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build test checks
top=$PWD
work=$top/build/builders
mkdir -p "$work"

suite() { # NAME CMAKE-ARGUMENTS...
    name=$1
    shift
    printf '\n== %s\n' "$name"
    cmake -S . -B "$work/$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNEL_BRISOLT=standin \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >"$work/$name.configure.log" ||
        { cat "$work/$name.configure.log"; exit 1; }
    cmake --build "$work/$name" --parallel >"$work/$name.build.log" 2>&1 ||
        { cat "$work/$name.build.log"; exit 1; }
    ctest --test-dir "$work/$name" --output-on-failure --no-tests=error --parallel "$(nproc)" \
        >"$work/$name.test.log" || { cat "$work/$name.test.log"; exit 1; }
    grep 'tests passed' "$work/$name.test.log"
}

lto="-O2 -flto=auto -ffat-lto-objects"
CFLAGS=$lto CXXFLAGS=$lto suite lto
CC=clang CXX=clang++ LDFLAGS=-fuse-ld=lld suite clang

# A compiler that always defines _FORTIFY_SOURCE=3; a second definition would
# be a warning, and here an error.
for compiler in gcc g++; do
    printf '#!/bin/sh\nexec %s -D_FORTIFY_SOURCE=3 "$@"\n' "$compiler" >"$work/fortify-$compiler"
    chmod +x "$work/fortify-$compiler"
done
CC=$work/fortify-gcc CXX=$work/fortify-g++ suite fortify
grep -q '_FORTIFY_SOURCE=2' "$work/fortify/cli/CMakeFiles/tarnel_cli.dir/flags.make" &&
    { echo "FAIL: _FORTIFY_SOURCE defined again"; exit 1; }

for standard in 20 23; do
    suite "g++-c++$standard" -DCMAKE_CXX_STANDARD=$standard
    CC=clang CXX=clang++ suite "clang++-c++$standard" -DCMAKE_CXX_STANDARD=$standard
    grep -q -- "-std=c++$standard" "$work/g++-c++$standard/cli/CMakeFiles/tarnel_cli.dir/flags.make" ||
        { echo "FAIL: CMAKE_CXX_STANDARD=$standard not used"; exit 1; }
done

# RELRO and binding: a builder's choice in any spelling stands alone.
printf '\n== RELRO and binding as the builder gives them\n'
for flags in "-Wl,-z,relro" "-Wl,-zrelro" "-Wl,-z,lazy" "-Wl,-znow -Wl,-zrelro" "-Wl,-z,norelro"; do
    dir=$work/link-$(echo "$flags" | tr -c 'a-z0-9\n' '_')
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=MinSizeRel -DTARNEL_BRISOLT=standin -DBUILD_TESTING=OFF \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
    cmake --build "$dir" --parallel >/dev/null
    dynamic=$(readelf -d "$dir/cli/tarnel")
    now=no
    echo "$dynamic" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' && now=yes
    case $flags in *now*) want=yes ;; *) want=no ;; esac
    [ "$now" = "$want" ] || { echo "FAIL: $flags gives BIND_NOW=$now"; exit 1; }
    sed "s/$flags//" "$dir/cli/CMakeFiles/tarnel.dir/link.txt" | grep -E -- '-z,?(relro|now)' >/dev/null &&
        { echo "FAIL: $flags: the build added its own -z flags"; exit 1; }
    echo "$flags: BIND_NOW $now, nothing added"
done
echo
echo "builders' flags and compilers: all passed"
