#!/bin/sh
# SPDX-License-Identifier: MIT
# The Buildroot post-build script that drops the C++ runtime, on image folders
# made here: with tarnel alone it removes libstdc++, libatomic and, on musl,
# libgcc_s; it keeps each one that a file still needs, and libgcc_s on glibc.
# usage: check_drop_cxx_runtime.sh SCRIPT TARNEL WORK
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
script=$1 tarnel=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
# A program that needs libstdc++, as a C++ package's would.
printf '%s\n' '#include <string>' 'int main(int argc, char **) { return int(std::to_string(argc).size()); }' \
    >"$work/user.cpp"
c++ -O1 "$work/user.cpp" -o "$work/cxx-user" || { echo "FAIL: cannot build a C++ program"; exit 1; }
runtime=$(c++ -print-file-name=libstdc++.so.6)

# image NAME LIBC PROGRAMS...: an image folder with the runtime's files, the C
# library's (ld-musl-mips-sf.so.1 or libc.so.6), and the programs in usr/bin.
image() {
    root=$work/$1 libc=$2
    shift 2
    mkdir -p "$root/lib" "$root/usr/lib" "$root/usr/bin"
    : >"$root/lib/$libc"
    cp "$runtime" "$root/usr/lib/libstdc++.so.6.0.30"
    ln -s libstdc++.so.6.0.30 "$root/usr/lib/libstdc++.so.6"
    : >"$root/usr/lib/libatomic.so.1.2.0"
    ln -s libatomic.so.1.2.0 "$root/usr/lib/libatomic.so.1"
    : >"$root/lib/libgcc_s.so.1"
    cp "$@" "$root/usr/bin/"
}
# case NAME LIBC "PROGRAMS" "LEFT": after the script, the runtime's files left.
case_() {
    # shellcheck disable=SC2086 # the programs are words
    image "$1" "$2" $3
    sh "$script" "$work/$1" >"$work/$1.log" 2>&1 || { fail "$1: the script failed"; cat "$work/$1.log"; }
    left=$(cd "$work/$1" && find lib usr/lib -name 'lib[sag]*' | sort | tr '\n' ' ')
    [ "$left" = "$4" ] || fail "$1: left '$left', not '$4'"
}
case_ musl-tarnel ld-musl-mips-sf.so.1 "$tarnel" ""
case_ glibc-tarnel libc.so.6 "$tarnel" "lib/libgcc_s.so.1 "
case_ musl-cxx-user ld-musl-mips-sf.so.1 "$tarnel $work/cxx-user" \
    "lib/libgcc_s.so.1 usr/lib/libstdc++.so.6 usr/lib/libstdc++.so.6.0.30 "
grep -q 'keeping libstdc++, needed by: ./usr/bin/cxx-user' "$work/musl-cxx-user.log" ||
    fail "musl-cxx-user: the script did not name the program that needs libstdc++"
[ "$failures" -eq 0 ] || exit 1
echo "the C++ runtime is dropped where nothing needs it, and kept where a file does"
