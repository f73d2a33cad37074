#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds tarnel and its tests as one row of the table below, warnings as
# errors, against the stand-in of libbrisolt, in build/ROW, and runs the row's
# tests there; further arguments go to ctest (-R NAME, -L LABEL). A selection
# that matches no test fails, and so does a CMake warning from the project's
# own files.
# A test that runs for long says so every 15 s; a row with output=all shows
# every test's output, not only a failing one's.
# usage: suite.sh ROW [ctest arguments]
#        suite.sh --list        each row, and the fault it catches
#        suite.sh --sets ROW    the sets of scripts/install-deps.sh that ROW installs
set -eu
cd "$(dirname "$0")/.."
top=$PWD

# name|settings|the fault it catches. A setting is a word KEY=VALUE, read
# below; a value with blanks is given by its name (named).
rows() {
    cat <<'EOF'
plain||the whole suite: messages, exit statuses and the 100 bytes sent, and options read past a word as glibc's getopt can; the manual against the binary; configure's choices and refusals; exports, a C++ runtime that the code calls into, the install, layout, release and packaging checks; the safeclib stand-in against the real one
sanitize|flags=sanitizers ldflags=sanitizers env=sanitizers|memory errors and undefined behaviour, with AddressSanitizer and UndefinedBehaviorSanitizer
valgrind|set=checks label=end_to_end env=memcheck|memory errors of the executable as it runs: every run that a row starts (tarnel_cli_test, layout_test), the unusual ones too (a library or an operation missing, a stream closed or full, a preloaded probe), under memcheck
lto|flags=lto|exports lost or added under a distribution's -O2 -flto
clang|set=checks compiler=clang ldflags=-fuse-ld=lld|code, warnings or link flags that only GCC and ld take; a C++ runtime needed although the code does not call into it, which Debian's gcc hides by passing --as-needed itself
g++-c++20|standard=20|code that C++20 refuses, or CMAKE_CXX_STANDARD not used
g++-c++23|standard=23|code that C++23 refuses, or CMAKE_CXX_STANDARD not used
clang++-c++20|set=checks compiler=clang standard=20|the same with clang++
clang++-c++23|set=checks compiler=clang standard=23|the same with clang++
mips|set=cross type=MinSizeRel cross=debian safeclib=standin|byte-order and ABI faults: the whole suite on big-endian MIPS under qemu, with Debian's glibc
mips-musl|set=cross type=MinSizeRel cross=musl safeclib=release define=TARNEL_DEVICE_ABI=ON|faults that only the device's ABI shows: the whole suite on big-endian MIPS32r2, soft-float, with musl and its loader and the real safeclib, under qemu; a C++ runtime needed, as clang shows it; another loader, or a hard-float or FPU piece in anything built or linked in
openwrt-mips16|set=cross type=MinSizeRel cross=musl safeclib=release flags=openwrt-mips define=TARNEL_DEVICE_ABI=ON|code that breaks as OpenWrt builds it for MIPS: the device-ABI suite with its MIPS flags, -mips16 -minterlink-mips16 among them
cmake-minimum|set=wheels flags=-Werror cmake=declared|a CMake feature newer than the declared minimums: tarnel alone and the configure tests under cmake_minimum_required's CMake, the suite under the tests' minimum
cmake-newest|set=wheels cmake=newest|a warning of the project's own under the newest CMake
fuzz|set=checks compiler=clang flags=fuzzer ldflags=sanitizers define=TARNEL_FUZZ=ON label=fuzz|what libFuzzer reaches from generated command lines: a crash, memory error or undefined behaviour, a second request, a request sent with an argument left over, a failure that exits 0, an entry sent with an option for a name
analyze|set=checks define=TARNEL_ANALYZE=ON label=analyze|what clang-tidy and cppcheck flag, code that clang-format would change, what shellcheck finds in any shell file
recipes|set=package set=wheels define=TARNEL_RECIPES=ON label=recipes|the firmware trees' recipes: what each builds, needs and depends on, with the tree's own flags, in a real Buildroot tree and through OpenWrt's own build files
footprint|set=bench type=MinSizeRel define=TARNEL_FOOTPRINT=ON label=footprint output=all|instructions or text beyond their targets: this build's, and those that the mips and mips-musl rows left
EOF
}

# named NAME: a value with blanks; a word that begins with - is its own value.
named() {
    case $1 in
    -*) echo "$1" ;;
    lto) echo "-O2 -flto=auto -ffat-lto-objects" ;; # a distribution's default
    # vptr checking needs RTTI, which the tool is built without.
    sanitizers) echo "-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all -fno-omit-frame-pointer" ;;
    fuzzer) echo "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all" ;;
    # OpenWrt's for MIPS32r2 targets with MIPS16, soft-float as the device is.
    openwrt-mips) echo "-Os -pipe -mno-branch-likely -mips32r2 -mtune=24kc -fno-caller-saves -fno-plt -msoft-float -mips16 -minterlink-mips16" ;;
    *) return 1 ;;
    esac
}

usage="usage: suite.sh ROW [ctest arguments], suite.sh --list, suite.sh --sets ROW"
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
row=$1
shift
if [ "$row" = --list ]; then
    rows | awk -F'|' '{ printf "%-15s %s\n", $1, $3 }'
    exit 0
fi
mode=run
if [ "$row" = --sets ]; then
    [ $# -eq 1 ] || { echo "$usage" >&2; exit 2; }
    mode=sets row=$1
    shift
fi
settings=$(rows | awk -F'|' -v name="$row" '$1 == name { print $2; found = 1 } END { exit !found }') ||
    { echo "suite.sh: no row '$row'" >&2; echo "$usage" >&2; exit 2; }
build=$top/build/$row

# The CMake arguments gathered below, one a line: a path may hold a blank.
nl='
'
sets="build test" type=RelWithDebInfo flags='' ldflags='' standard='' cross='' safeclib=system label='' \
    kind='' defines='' staged='' output=failed
unnamed() { echo "suite.sh: row $row: no value named '$1'" >&2; exit 2; }
for word in $settings; do
    value=${word#*=}
    case $word in
    set=*) sets="$sets $value" ;;
    type=*) type=$value ;;
    # As a builder gives them; CMake reads them at the first configure of a folder.
    compiler=clang) export CC=clang CXX=clang++ ;;
    flags=*) flags=$(named "$value") || unnamed "$value" ;;
    ldflags=*) ldflags=$(named "$value") || unnamed "$value" ;;
    standard=*) standard=$value ;;
    cross=debian) cross=$value ;;
    cross=musl) cross=$value sets="$sets musl-toolchain" ;; # what scripts/musl-toolchain.sh installs
    # safeclib's release built for the device's ABI (scripts/musl-safeclib.sh), staged as a firmware's.
    safeclib=release) safeclib=system staged=safeclib sets="$sets musl-safeclib" ;;
    safeclib=*) safeclib=$value ;;
    define=*) defines="$defines$nl-D$value" ;;
    label=*) label=$value ;;
    output=all) output=all ;;
    env=sanitizers) export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=86 UBSAN_OPTIONS=print_stacktrace=1 ;;
    # Every tarnel run under memcheck: an error makes that run exit 99, and its test fail.
    # No freeing of libc's memory at exit, which reads freed memory where the
    # loader stops a run (127).
    env=memcheck) export TARNEL_TEST_WRAPPER="valgrind --quiet --error-exitcode=99 --track-origins=yes --run-libc-freeres=no" ;;
    cmake=declared | cmake=newest) kind=$value ;;
    *) echo "suite.sh: row $row: unknown setting '$word'" >&2; exit 2 ;;
    esac
done

if [ "$mode" = sets ]; then
    echo "$sets"
    exit 0
fi
# The firmware trees are GNU make's, which splits a path at its blanks: the
# recipe cases, which build the checkout in them, cannot run from such a path.
case $row:$top in
recipes:*[[:space:]]*)
    echo "suite.sh recipes: the firmware trees' make cannot build a checkout whose path holds a blank ($top): run this row from a copy at a path without one" >&2
    exit 1 ;;
esac
# shellcheck disable=SC2086 # the sets are words
sh scripts/install-deps.sh $sets
mkdir -p "$build"

# declared FILE FORM PATTERN: the version X.Y[.Z] that FILE declares in its
# one line of FORM, after the words that sed's PATTERN matches; a line
# written otherwise stops the row.
declared() {
    version=$(sed -n 's/^ *'"$3"' *\([0-9][0-9]*\.[0-9][0-9]*\(\.[0-9][0-9]*\)\{0,1\}\) *) *$/\1/p' "$1")
    case $version in
    '' | *"
"*) echo "FAIL: $1: no one line $2 read, for the version it declares" >&2; return 1 ;;
    esac
    echo "$version"
}

# cmake_wheel REQUIREMENT: the bin folder of the CMake that pip installs for it,
# in a folder of its own under build/.
cmake_wheel() {
    folder=$top/build/wheel-$(echo "$1" | tr -c 'a-z0-9.\n' '-')
    if [ ! -x "$folder/bin/cmake" ]; then
        echo "installing $1 from its wheel into $folder" >&2
        if ! { python3 -m venv "$folder" && "$folder/bin/pip" install -q "$1" >&2; }; then
            echo "FAIL: could not install $1 from its wheel" >&2
            exit 1
        fi
    fi
    echo "$folder/bin"
}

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

cmake=cmake ctest=ctest werror=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON arguments=''
case $kind in
newest) bin=$(cmake_wheel cmake) ;;
declared)
    minimum=$(declared CMakeLists.txt "cmake_minimum_required(VERSION X.Y)" \
        'cmake_minimum_required *( *VERSION') || exit 1
    tests_minimum=$(declared tests/CMakeLists.txt "set(TARNEL_TESTS_CMAKE_MINIMUM X.Y)" \
        'set *( *TARNEL_TESTS_CMAKE_MINIMUM') || exit 1
    # tarnel alone, as a firmware tree builds it, under the oldest CMake that
    # cmake_minimum_required declares.
    oldest=$(cmake_wheel "cmake==$minimum.*")
    echo "tarnel alone: $("$oldest/cmake" --version | head -n 1)"
    cmake=$oldest/cmake
    configure "$build/declared-minimum.log" -S . -B "$build/declared-minimum" -DBUILD_TESTING=OFF \
        -DCMAKE_C_FLAGS=-Werror -DCMAKE_CXX_FLAGS=-Werror
    "$cmake" --build "$build/declared-minimum" --parallel "$(nproc)"
    # The configure tests, which reach what tarnel alone does not (the
    # device's libbrisolt), under that CMake too; CMake before 3.24 has no
    # CMAKE_COMPILE_WARNING_AS_ERROR, so the row's flags say -Werror.
    arguments="$nl-DTARNEL_CONFIGURE_CMAKE=$oldest/cmake"
    bin=$(cmake_wheel "cmake==$tests_minimum.*")
    werror= ;;
esac
[ -z "$kind" ] || cmake=$bin/cmake ctest=$bin/ctest
echo "CMake: $("$cmake" --version | head -n 1)"

# The cross toolchain: Debian's, or one for the device's ABI built from
# Debian's sources (scripts/musl-toolchain.sh, once a machine), named by its
# compilers' prefix and the target's root.
case $cross in
debian) arguments="$arguments$nl-DCMAKE_TOOLCHAIN_FILE=$top/cmake/mips-cross.cmake" ;;
musl)
    root=$(sh scripts/musl-toolchain.sh | tail -n 1)
    target_root=$root/mips-linux-musl
    if [ -n "$staged" ]; then # the C library's root, with safeclib below usr/
        target_root=$(sh scripts/musl-safeclib.sh) || exit 1
        target_root=$(echo "$target_root" | tail -n 1)
        export PKG_CONFIG_LIBDIR="$target_root/usr/lib/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$target_root"
    fi
    arguments="$arguments$nl-DCMAKE_TOOLCHAIN_FILE=$top/cmake/mips-cross.cmake
-DTARNEL_CROSS_PREFIX=$root/bin/mips-linux-musl-
-DTARNEL_CROSS_ROOT=$target_root" ;;
esac

[ -z "$flags" ] || export CFLAGS="$flags" CXXFLAGS="$flags"
[ -z "$ldflags" ] || export LDFLAGS="$ldflags"

set -f
IFS=$nl
# shellcheck disable=SC2086 # the row's CMake arguments are lines
configure "$build/configure.log" -S . -B "$build" -DCMAKE_BUILD_TYPE="$type" $werror \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTARNEL_BRISOLT=standin -DTARNEL_SAFECLIB="$safeclib" \
    $arguments $defines ${standard:+"-DCMAKE_CXX_STANDARD=$standard"}
unset IFS
set +f
"$cmake" --build "$build" --parallel "$(nproc)"
if [ -n "$cross" ]; then # the target's processor and byte order
    file=$(file -b "$build/tarnel")
    echo "tarnel: $file"
    case $file in *"32-bit MSB"*MIPS*) ;; *) echo "FAIL: not a 32-bit big-endian MIPS executable"; exit 1 ;; esac
fi

# shellcheck source=scripts/ticking.sh
. "$top/scripts/ticking.sh"

# The seconds that libFuzzer is given, as the fuzz test's command line says.
fuzz=$("$ctest" --test-dir "$build" -N -V -R '^fuzz$' 2>/dev/null | sed -n 's/.*-max_total_time=\([0-9]*\).*/\1/p')
what="the tests"
[ -z "$fuzz" ] || what="the tests, libFuzzer's run of $fuzz s among them"
echo "suite.sh $row: running $what"
status=0
ticking 15 "suite.sh $row: $what" "$ctest" --test-dir "$build" --output-on-failure --no-tests=error --parallel "$(nproc)" \
    ${label:+-L "$label"} "$@" || status=$?
# What each test that passed printed, its figures among them.
if [ "$output" = all ]; then
    awk '/^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[^:]*: /, "", name); next }
        state == "header" && /^-+$/ { state = "output"; text = ""; next }
        /^Output:$/ { state = "header"; next }
        /^<end of output>$/ { state = ""; next }
        state == "output" { text = text "  " $0 "\n"; next }
        /^Test Passed\.$/ { printf "%s (passed):\n%s", name, text }' "$build/Testing/Temporary/LastTest.log"
fi
exit "$status"
