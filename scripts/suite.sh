#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds tarnel and its tests in one variant, warnings as errors, against the
# stand-in of libbrisolt, in build/VARIANT, and runs the suite there; further
# arguments go to ctest (e.g. -L end_to_end). A selection that matches no test
# fails, and so does a CMake warning from the project's own files.
# usage: suite.sh VARIANT [ctest arguments]
#        suite.sh --list    each variant, and the fault it catches
set -eu
cd "$(dirname "$0")/.."
top=$PWD

# shellcheck disable=SC2034 # the variants' settings below use these
lto="-O2 -flto=auto -ffat-lto-objects" # a distribution's default
# vptr checking needs RTTI, which the tool is built without.
# shellcheck disable=SC2034
sanitizers="-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all -fno-omit-frame-pointer"
# shellcheck disable=SC2034
asan=detect_leaks=1:abort_on_error=0:exitcode=86
# Every tarnel run under memcheck: an error makes that run exit 99, and its test fail.
# shellcheck disable=SC2034
memcheck="valgrind --quiet --error-exitcode=99 --track-origins=yes"

# Each variant: its name, what it sets (below), and the fault it catches.
# What a variant may set: the install-deps.sh sets it needs, the build type,
# compilers, CFLAGS and CXXFLAGS, LDFLAGS, CMAKE_CXX_STANDARD, the cross
# toolchain, the safeclib it links, the ctest label it runs, the check after
# the run, the CMake (a release of PyPI's cmake wheel, where not the
# machine's), and the environment of the build and the tests.
variants='plain||the whole suite: messages, exit statuses and the 100 bytes sent; the manual, the safeclib stand-in, the ELF, install, configure, layout and release checks
sanitize|flags=$sanitizers ldflags=$sanitizers; export ASAN_OPTIONS=$asan UBSAN_OPTIONS=print_stacktrace=1|memory errors and undefined behaviour, with AddressSanitizer and UndefinedBehaviorSanitizer
valgrind|sets="$sets checks" label=end_to_end; export TARNEL_TEST_WRAPPER="$memcheck"|memory errors of the executable as it runs: every end-to-end run under memcheck
lto|flags=$lto|exports lost or added, or a C++ runtime needed, under a distribution'"'"'s -O2 -flto
clang|sets="$sets checks" cc=clang cxx=clang++ ldflags=-fuse-ld=lld|code, warnings or link flags that only GCC and ld take
g++-c++20|standard=20 check=standard|code that C++20 refuses, or CMAKE_CXX_STANDARD not used
g++-c++23|standard=23 check=standard|code that C++23 refuses, or CMAKE_CXX_STANDARD not used
clang++-c++20|sets="$sets checks" cc=clang cxx=clang++ standard=20 check=standard|the same with clang++
clang++-c++23|sets="$sets checks" cc=clang cxx=clang++ standard=23 check=standard|the same with clang++
mips|sets="build cross" type=MinSizeRel cross=debian safeclib=standin|byte-order and ABI faults: the whole suite on big-endian MIPS under qemu, with Debian'"'"'s glibc
mips-musl|sets="build cross" type=MinSizeRel cross=musl safeclib=standin check=device-abi|faults that only the device'"'"'s ABI shows: the whole suite on big-endian MIPS32r2, soft-float, with musl and its loader, under qemu; a hard-float or FPU piece in anything built or linked in
cmake-minimum|sets="$sets wheels" flags=-Werror check=declared-minimum wheel="cmake==$(tests_cmake_minimum).*"|a CMake feature newer than the declared minimums: tarnel alone and the configure tests under cmake_minimum_required'"'"'s CMake, the suite under the tests'"'"' minimum
cmake-newest|sets="$sets wheels" wheel=cmake|a warning of the project'"'"'s own under the newest CMake'

usage="usage: suite.sh VARIANT [ctest arguments], suite.sh --list"
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
variant=$1
shift
if [ "$variant" = --list ]; then
    echo "$variants" | awk -F'|' '{ printf "%-14s %s\n", $1, $3 }'
    exit 0
fi
settings=$(echo "$variants" | awk -F'|' -v name="$variant" '$1 == name { print $2; found = 1 }
    END { exit !found }') || { echo "suite.sh: no variant '$variant'" >&2; echo "$usage" >&2; exit 2; }
build=$top/build/$variant

# The oldest CMake that the tests take, as tests/CMakeLists.txt declares it.
tests_cmake_minimum() { sed -n 's/^set(TARNEL_TESTS_CMAKE_MINIMUM \([0-9.]*\))$/\1/p' tests/CMakeLists.txt; }

sets="build test" type=RelWithDebInfo cc='' cxx='' flags='' ldflags='' standard='' cross='' \
    safeclib=system label='' check='' wheel='' arguments=''
eval "$settings"

# shellcheck disable=SC2086 # the sets are words
sh scripts/install-deps.sh $sets
mkdir -p "$build"

# cmake_wheel REQUIREMENT: the bin folder of the CMake that pip installs for it,
# in a folder of its own under build/.
cmake_wheel() {
    folder=$top/build/wheel-$(echo "$1" | tr -c 'a-z0-9.\n' '-')
    if [ ! -x "$folder/bin/cmake" ]; then
        python3 -m venv "$folder" && "$folder/bin/pip" install -q "$1" >&2 ||
            { echo "FAIL: could not install $1 from its wheel" >&2; exit 1; }
    fi
    echo "$folder/bin"
}
cmake=cmake ctest=ctest werror=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON
if [ -n "$wheel" ]; then
    bin=$(cmake_wheel "$wheel")
    cmake=$bin/cmake ctest=$bin/ctest
    [ "$variant" = cmake-newest ] || werror=
fi
echo "CMake: $("$cmake" --version | head -n 1)"

# configure LOG CMAKE-ARGUMENTS...: configures with every CMake warning shown,
# and fails on one from the project's own files.
configure() {
    log=$1
    shift
    "$cmake" -Wdev -Wdeprecated --warn-uninitialized "$@" >"$log" 2>&1 ||
        { cat "$log"; echo "FAIL: configure"; exit 1; }
    # A project file is named relative to the top, or below it, never under
    # build/, where the CMake wheels are.
    if sed -n 's/^CMake [A-Za-z ]*Warning.* \(at\|in\) \([^:]*\).*/\2/p' "$log" | sed "s|^$top/||" |
        grep -qv -e '^/' -e '^build'; then
        cat "$log"
        echo "FAIL: CMake warns of the project's own files"
        exit 1
    fi
    echo "configured, no CMake warning of the project's own files ($log)"
}

if [ "$check" = declared-minimum ]; then
    # tarnel alone, as a firmware tree builds it, under the oldest CMake that
    # cmake_minimum_required declares.
    minimum=$(sed -n 's/^cmake_minimum_required(VERSION \([0-9.]*\))$/\1/p' CMakeLists.txt)
    oldest=$(cmake_wheel "cmake==$minimum.*")
    echo "tarnel alone: $("$oldest/cmake" --version | head -n 1)"
    tests_cmake=$cmake
    cmake=$oldest/cmake
    configure "$build/declared-minimum.log" -S . -B "$build/declared-minimum" -DBUILD_TESTING=OFF \
        -DCMAKE_C_FLAGS=-Werror -DCMAKE_CXX_FLAGS=-Werror
    "$cmake" --build "$build/declared-minimum" --parallel "$(nproc)"
    cmake=$tests_cmake
    # The configure tests, which reach what tarnel alone does not (the
    # device's libbrisolt), under that CMake too.
    arguments="-DTARNEL_CONFIGURE_CMAKE=$oldest/cmake"
fi

# The cross toolchain: Debian's, or one for the device's ABI built from
# Debian's sources (scripts/musl-toolchain.sh, once a machine), named by its
# compilers' prefix and the target's root.
case $cross in
debian) arguments="-DCMAKE_TOOLCHAIN_FILE=$top/cmake/mips-cross.cmake" ;;
musl)
    root=$(sh scripts/musl-toolchain.sh | tail -n 1)
    prefix=$root/bin/mips-linux-musl- sysroot=$root/mips-linux-musl
    arguments="-DCMAKE_TOOLCHAIN_FILE=$top/cmake/mips-cross.cmake -DTARNEL_CROSS_PREFIX=$prefix
        -DTARNEL_CROSS_ROOT=$sysroot" ;;
esac

# As a builder gives them; CMake reads them at the first configure of a folder.
[ -z "$cc" ] || export CC="$cc" CXX="$cxx"
[ -z "$flags" ] || export CFLAGS="$flags" CXXFLAGS="$flags"
[ -z "$ldflags" ] || export LDFLAGS="$ldflags"

# shellcheck disable=SC2086 # the variant's CMake arguments are words
configure "$build/configure.log" -S . -B "$build" -DCMAKE_BUILD_TYPE=$type $werror \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTARNEL_BRISOLT=standin -DTARNEL_SAFECLIB=$safeclib \
    $arguments ${standard:+"-DCMAKE_CXX_STANDARD=$standard"}
"$cmake" --build "$build" --parallel "$(nproc)"
if [ -n "$cross" ]; then # the target's processor and byte order
    kind=$(file -b "$build/tarnel")
    echo "tarnel: $kind"
    case $kind in *"32-bit MSB"*MIPS*) ;; *) echo "FAIL: not a 32-bit big-endian MIPS executable"; exit 1 ;; esac
fi
"$ctest" --test-dir "$build" --output-on-failure --no-tests=error --parallel "$(nproc)" \
    ${label:+-L "$label"} "$@"

if [ "$check" = device-abi ]; then
    # tarnel is loaded by musl's soft-float loader, needs no libstdc++ (the
    # ELF check says so), and every ELF built here, and every object and
    # archive of the toolchain's that goes into one, is o32 soft-float,
    # without one FPU instruction.
    interpreter=$("${prefix}readelf" -lW "$build/tarnel" | sed -n 's/.*interpreter: \(.*\)\]/\1/p')
    [ "$interpreter" = /lib/ld-musl-mips-sf.so.1 ] ||
        { echo "FAIL: tarnel's interpreter is '$interpreter', not /lib/ld-musl-mips-sf.so.1"; exit 1; }
    echo "tarnel's interpreter: $interpreter"
    built=$(find "$build" -type f \( -name '*.o' -o -name '*.a' -o -name '*.so' -o -perm -u+x \) \
        ! -path '*/CMakeFiles/CMakeTmp/*' -exec sh -c 'head -c 4 "$1" | grep -q ELF' sh {} \; -print)
    runtime=
    for file in libgcc.a libgcc_eh.a libgcc_s.so.1 libc.so libstdc++.so.6 crt1.o Scrt1.o crti.o crtn.o \
        crtbegin.o crtend.o crtbeginS.o crtendS.o; do
        runtime="$runtime $("${prefix}gcc" -print-file-name=$file)"
    done
    # shellcheck disable=SC2086 # the lists are of paths without blanks
    sh tests/check_float_abi.sh "${prefix}readelf" "${prefix}objdump" $built $runtime >"$build/float-abi.log" ||
        { grep FAIL "$build/float-abi.log"; echo "FAIL: a piece that is not o32 soft-float"; exit 1; }
    tail -n 1 "$build/float-abi.log"
    exit 0
fi
[ "$check" = standard ] || exit 0
# Every C++ source compiled as the standard asked for, or as the name of its
# draft, which older compilers take (clang 14: c++2b).
cxx_commands=$(grep '"command":' "$build/compile_commands.json" | grep -F -- "-c $top/" | grep '\.cpp",$') ||
    { echo "FAIL: no C++ compile commands in $build/compile_commands.json"; exit 1; }
case $standard in 20) draft=2a ;; 23) draft=2b ;; *) draft=$standard ;; esac
if echo "$cxx_commands" | grep -vqE -- "-std=c\+\+($standard|$draft) "; then
    echo "FAIL: CMAKE_CXX_STANDARD=$standard not used:"
    echo "$cxx_commands" | grep -vE -- "-std=c\+\+($standard|$draft) "
    exit 1
fi
echo "every C++ source compiled as C++$standard"
