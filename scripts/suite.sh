#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds tarnel and its tests in one variant, warnings as errors, against the
# stand-in of libbrisolt, in build/VARIANT, and runs the suite there; further
# arguments go to ctest (e.g. -L end_to_end). A selection that matches no test
# fails.
# usage: suite.sh VARIANT [ctest arguments]
set -eu
cd "$(dirname "$0")/.."
top=$PWD
usage="usage: suite.sh plain|sanitize|valgrind|lto|clang|fortify|g++-c++20|g++-c++23|clang++-c++20|clang++-c++23|mips [ctest arguments]"
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
variant=$1
shift
build=$top/build/$variant

lto="-O2 -flto=auto -ffat-lto-objects"
# vptr checking needs RTTI, which the tool is built without.
sanitizers="-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all -fno-omit-frame-pointer"
asan=detect_leaks=1:abort_on_error=0:exitcode=86
# Every tarnel run under memcheck: an error makes that run exit 99, and its test fail.
memcheck="valgrind --quiet --error-exitcode=99 --track-origins=yes"
# What a variant sets: the install-deps.sh sets it needs, compilers, CFLAGS and
# CXXFLAGS, LDFLAGS, CMAKE_CXX_STANDARD, a toolchain file, the safeclib it
# links, the ctest label it runs, and the check after the run.
sets="build test" type=RelWithDebInfo cc='' cxx='' flags='' ldflags='' standard='' toolchain='' \
    safeclib=system label='' check=''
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
*) echo "$usage" >&2; exit 2 ;;
esac

# shellcheck disable=SC2086 # the sets are words
sh scripts/install-deps.sh $sets
mkdir -p "$build"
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

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=$type -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTARNEL_BRISOLT=standin -DTARNEL_SAFECLIB=$safeclib \
    ${toolchain:+"-DCMAKE_TOOLCHAIN_FILE=$toolchain"} ${standard:+"-DCMAKE_CXX_STANDARD=$standard"}
cmake --build "$build" --parallel
if [ "$variant" = mips ]; then # the target's processor and byte order
    kind=$(file -b "$build/cli/tarnel")
    echo "tarnel: $kind"
    case $kind in *"32-bit MSB"*MIPS*) ;; *) echo "FAIL: not a 32-bit big-endian MIPS executable"; exit 1 ;; esac
fi
ctest --test-dir "$build" --output-on-failure --no-tests=error --parallel "$(nproc)" \
    ${label:+-L "$label"} "$@"

# The checks read the compile commands of the tree's C and C++ sources, as
# every generator records them.
[ -n "$check" ] || exit 0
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
