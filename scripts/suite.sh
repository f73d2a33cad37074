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

variants='plain          the whole suite: messages, exit statuses and the 100 bytes sent; the ELF, install, layout and release checks
sanitize       memory errors and undefined behaviour, with AddressSanitizer and UndefinedBehaviorSanitizer
valgrind       memory errors of the executable as it runs: every end-to-end run under memcheck
lto            exports lost or added, or a C++ runtime needed, under a distribution'"'"'s -O2 -flto
clang          code, warnings or link flags that only GCC and ld take
fortify        _FORTIFY_SOURCE defined again over a compiler that defines it itself
g++-c++20      code that C++20 refuses, or CMAKE_CXX_STANDARD not used
g++-c++23      code that C++23 refuses, or CMAKE_CXX_STANDARD not used
clang++-c++20  the same with clang++
clang++-c++23  the same with clang++
mips           byte-order and ABI faults: the whole suite on big-endian MIPS under qemu
cmake-minimum  a CMake feature newer than the declared minimums: tarnel alone under cmake_minimum_required'"'"'s CMake, the suite under the tests'"'"' minimum
cmake-newest   a warning of the project'"'"'s own under the newest CMake'
usage="usage: suite.sh VARIANT [ctest arguments], suite.sh --list"
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
variant=$1
shift
if [ "$variant" = --list ]; then
    echo "$variants"
    exit 0
fi
echo "$variants" | grep -q "^$variant " || { echo "$usage" >&2; exit 2; }
build=$top/build/$variant

lto="-O2 -flto=auto -ffat-lto-objects"
# vptr checking needs RTTI, which the tool is built without.
sanitizers="-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all -fno-omit-frame-pointer"
asan=detect_leaks=1:abort_on_error=0:exitcode=86
# Every tarnel run under memcheck: an error makes that run exit 99, and its test fail.
memcheck="valgrind --quiet --error-exitcode=99 --track-origins=yes"
# What a variant sets: the install-deps.sh sets it needs, compilers, CFLAGS and
# CXXFLAGS, LDFLAGS, CMAKE_CXX_STANDARD, a toolchain file, the safeclib it
# links, the ctest label it runs, the check after the run, and the CMake
# (a release of PyPI's cmake wheel, where not the machine's).
sets="build test" type=RelWithDebInfo cc='' cxx='' flags='' ldflags='' standard='' toolchain='' \
    safeclib=system label='' check='' wheel=''
case $variant in
plain) ;;
sanitize) flags=$sanitizers ldflags=$sanitizers; export ASAN_OPTIONS=$asan UBSAN_OPTIONS=print_stacktrace=1 ;;
valgrind) sets="$sets checks" label=end_to_end; export TARNEL_TEST_WRAPPER="$memcheck" ;;
lto) flags=$lto ;; # a distribution's default
clang) sets="$sets checks" cc=clang cxx=clang++ ldflags=-fuse-ld=lld ;;
fortify) cc=$build/fortify-gcc cxx=$build/fortify-g++ check=fortify ;; # as Ubuntu's gcc
g++-c++20 | g++-c++23) standard=${variant#g++-c++} check=standard ;;
clang++-c++20 | clang++-c++23) sets="$sets checks" cc=clang cxx=clang++ standard=${variant#clang++-c++} check=standard ;;
# Debian has no safeclib for big-endian MIPS: the build links the test stand-in.
mips) sets="build cross" type=MinSizeRel toolchain=$top/cmake/mips-linux-gnu.cmake safeclib=standin ;;
# CMake before 3.24 has no CMAKE_COMPILE_WARNING_AS_ERROR: -Werror instead.
cmake-minimum)
    sets="$sets wheels" flags=-Werror check=declared-minimum
    wheel="cmake==$(sed -n 's/^set(TARNEL_TESTS_CMAKE_MINIMUM \([0-9.]*\))$/\1/p' tests/CMakeLists.txt).*" ;;
cmake-newest) sets="$sets wheels" wheel=cmake ;;
esac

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
fi

if [ "$variant" = fortify ]; then
    # A compiler that always defines _FORTIFY_SOURCE=3; a second definition
    # would be a warning, and here an error.
    for compiler in gcc g++; do
        printf '#!/bin/sh\nexec %s -D_FORTIFY_SOURCE=3 "$@"\n' "$compiler" >"$build/fortify-$compiler"
        chmod +x "$build/fortify-$compiler"
    done
fi
# As a builder gives them; CMake reads them at the first configure of a folder.
[ -z "$cc" ] || export CC="$cc" CXX="$cxx"
[ -z "$flags" ] || export CFLAGS="$flags" CXXFLAGS="$flags"
[ -z "$ldflags" ] || export LDFLAGS="$ldflags"

configure "$build/configure.log" -S . -B "$build" -DCMAKE_BUILD_TYPE=$type $werror \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTARNEL_BRISOLT=standin -DTARNEL_SAFECLIB=$safeclib \
    ${toolchain:+"-DCMAKE_TOOLCHAIN_FILE=$toolchain"} ${standard:+"-DCMAKE_CXX_STANDARD=$standard"}
"$cmake" --build "$build" --parallel "$(nproc)"
if [ "$variant" = mips ]; then # the target's processor and byte order
    kind=$(file -b "$build/tarnel")
    echo "tarnel: $kind"
    case $kind in *"32-bit MSB"*MIPS*) ;; *) echo "FAIL: not a 32-bit big-endian MIPS executable"; exit 1 ;; esac
fi
"$ctest" --test-dir "$build" --output-on-failure --no-tests=error --parallel "$(nproc)" \
    ${label:+-L "$label"} "$@"

# The checks read the compile commands of the tree's C and C++ sources, as
# every generator records them.
case $check in fortify | standard) ;; *) exit 0 ;; esac
commands=$(grep '"command":' "$build/compile_commands.json" | grep -F -- "-c $top/") &&
    cxx_commands=$(echo "$commands" | grep '\.cpp",$') ||
    { echo "FAIL: no C++ compile commands in $build/compile_commands.json"; exit 1; }
case $check in
fortify)
    if echo "$commands" | grep -q -- '-D_FORTIFY_SOURCE=2'; then
        echo "FAIL: _FORTIFY_SOURCE defined again over the compiler's own"; exit 1
    fi
    echo "_FORTIFY_SOURCE: the compiler's own, none added" ;;
standard)
    # Or the name of its draft, which older compilers take (clang 14: c++2b).
    case $standard in 20) draft=2a ;; 23) draft=2b ;; *) draft=$standard ;; esac
    if echo "$cxx_commands" | grep -vqE -- "-std=c\+\+($standard|$draft) "; then
        echo "FAIL: CMAKE_CXX_STANDARD=$standard not used:"
        echo "$cxx_commands" | grep -vE -- "-std=c\+\+($standard|$draft) "; exit 1
    fi
    echo "every C++ source compiled as C++$standard" ;;
esac
