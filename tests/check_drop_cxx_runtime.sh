#!/bin/sh
# SPDX-License-Identifier: MIT
# The Buildroot post-build script that drops the C++ runtime, on image folders
# made here with the runtime of tarnel's own compiler, stripped as Buildroot
# strips a target's files: with tarnel alone it removes libstdc++, libatomic
# and, on musl, libgcc_s; it keeps each one that a file still needs, and
# libgcc_s on glibc. It prints the size of each of the runtime's files, which
# an image without them saves.
# usage: check_drop_cxx_runtime.sh KEY=VALUE..., in any order, each needed:
#   SCRIPT=   the post-build script
#   TARNEL=   the executable
#   WORK=     a scratch folder, emptied first
#   CXX=      the compiler that built tarnel, whose runtime the images hold
#   STRIP=, READELF=  the target's tools
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
script='' tarnel='' work='' cxx='' strip='' readelf=''
for word in "$@"; do
    value=${word#*=}
    case $word in
    SCRIPT=?*) script=$value ;;
    TARNEL=?*) tarnel=$value ;;
    WORK=?*) work=$value ;;
    CXX=?*) cxx=$value ;;
    STRIP=?*) strip=$value ;;
    READELF=?*) readelf=$value ;;
    *) echo "check_drop_cxx_runtime.sh: unknown word '$word'" >&2; exit 2 ;;
    esac
done
if [ -z "$script" ] || [ -z "$tarnel" ] || [ -z "$work" ] || [ -z "$cxx" ] || [ -z "$strip" ] ||
    [ -z "$readelf" ]; then
    echo "usage: check_drop_cxx_runtime.sh SCRIPT=... TARNEL=... WORK=... CXX=... STRIP=... READELF=..." >&2
    exit 2
fi
rm -rf "$work"
mkdir -p "$work/runtime"
# A program that needs libstdc++, as a C++ package's would.
printf '%s\n' '#include <string>' 'int main(int argc, char **) { return int(std::to_string(argc).size()); }' \
    >"$work/user.cpp"
"$cxx" -O1 "$work/user.cpp" -o "$work/cxx-user" || { echo "FAIL: $cxx cannot build a C++ program"; exit 1; }

# The runtime's files under their own names, each beside the name it is
# needed by, stripped as Buildroot's STRIPCMD strips the target's files.
sizes=''
for soname in libstdc++.so.6 libgcc_s.so.1 libatomic.so.1; do
    file=$("$cxx" -print-file-name="$soname")
    [ -f "$file" ] || { echo "FAIL: $cxx has no $soname"; exit 1; }
    file=$(readlink -f "$file")
    "$strip" --remove-section=.comment --remove-section=.note -o "$work/runtime/${file##*/}" "$file" ||
        { echo "FAIL: $strip cannot strip $file"; exit 1; }
    [ "${file##*/}" = "$soname" ] || ln -s "${file##*/}" "$work/runtime/$soname"
    sizes="$sizes $soname $(wc -c <"$work/runtime/${file##*/}")"
done
echo "the C++ runtime of $cxx, stripped as on a Buildroot image (bytes):$sizes"
# left LIBRARY...: the runtime's files of each LIBRARY (libgcc_s: lib/, the
# others usr/lib/), as an image lists them below.
left() {
    for library in "$@"; do
        folder=usr/lib
        [ "$library" != libgcc_s ] || folder=lib
        (cd "$work/runtime" && find . -name "$library.so*") | sed "s|^\./|$folder/|"
    done | sort | tr '\n' ' '
}

# image NAME LIBC PROGRAMS...: an image folder with the runtime's files, the C
# library's (ld-musl-mips-sf.so.1 or libc.so.6), and the programs in usr/bin.
image() {
    root=$work/$1 libc=$2
    shift 2
    mkdir -p "$root/lib" "$root/usr/lib" "$root/usr/bin"
    : >"$root/lib/$libc"
    cp -P "$work/runtime"/libstdc++.so* "$work/runtime"/libatomic.so* "$root/usr/lib/"
    cp -P "$work/runtime"/libgcc_s.so* "$root/lib/"
    cp "$@" "$root/usr/bin/"
}
# case NAME LIBC LEFT PROGRAM...: after the script, the runtime's files left.
case_() {
    name=$1 libc=$2 want=$3
    shift 3
    image "$name" "$libc" "$@"
    READELF=$readelf sh "$script" "$work/$name" >"$work/$name.log" 2>&1 ||
        { fail "$name: the script failed"; cat "$work/$name.log"; }
    left=$(cd "$work/$name" && find lib usr/lib -name 'lib[sag]*' | sort | tr '\n' ' ')
    [ "$left" = "$want" ] || fail "$name: left '$left', not '$want'"
}
case_ musl-tarnel ld-musl-mips-sf.so.1 "" "$tarnel"
case_ glibc-tarnel libc.so.6 "$(left libgcc_s)" "$tarnel"
case_ musl-cxx-user ld-musl-mips-sf.so.1 "$(left libgcc_s libstdc++)" "$tarnel" "$work/cxx-user"
grep -q 'keeping libstdc++, needed by: ./usr/bin/cxx-user' "$work/musl-cxx-user.log" ||
    fail "musl-cxx-user: the script did not name the program that needs libstdc++"
[ "$failures" -eq 0 ] || exit 1
echo "the C++ runtime is dropped where nothing needs it, and kept where a file does"
