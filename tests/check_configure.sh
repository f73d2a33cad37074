#!/bin/sh
# SPDX-License-Identifier: MIT
# Configures tarnel alone, afresh, against the files a case stages, and checks
# that configure ends as expected, saying TEXT whole: the message it stops
# with, or one line of its status.
# usage: check_configure.sh CMAKE SOURCE WORK ok|error TEXT [STAGED=FILE,...]
#                           [NEEDED=NAME] [NAME=VALUE...] [CMAKE-ARGUMENT...]
#   STAGED     files made below WORK/staging/usr/lib: empty ones, which is all
#              that configure looks at, or for a .pc file a copy of this
#              machine's libsafec.pc and, below WORK/staging, the empty folder
#              of its headers
#   NEEDED     the staged libbrisolt files are built from the stand-in's
#              source without a SONAME, as a vendor's often is; tarnel is built
#              too, and must need libbrisolt as NAME
#   NAME=VALUE an environment variable for configure, which sees no other
#              PKG_CONFIG_* and no CMake search path from the environment
#   @STAGING@  in TEXT and the arguments, stands for WORK/staging
#   @SAFECLIB@ in TEXT, for this machine's libsafec.so, as its .pc file names it
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
cmake=$1 source=$2 work=$3 want=$4
shift 4
unset PKG_CONFIG_LIBDIR PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR CMAKE_LIBRARY_PATH CMAKE_PREFIX_PATH
staging=$work/staging
safeclib=$(pkg-config --variable=libdir libsafec)/libsafec.so
staged() { echo "$1" | sed "s|@STAGING@|$staging|g; s|@SAFECLIB@|$safeclib|g"; }
text=$(staged "$1")
shift
rm -rf "$work"
mkdir -p "$staging/usr/lib/pkgconfig"

files=
case ${1-} in
STAGED=*) files=$(echo "${1#STAGED=}" | tr , ' '); shift ;;
esac
needed_name=
case ${1-} in
NEEDED=*) needed_name=${1#NEEDED=}; shift ;;
esac
for file in $files; do
    case $file in
    *.pc)
        cp "$(pkg-config --variable=pcfiledir libsafec)/libsafec.pc" "$staging/usr/lib/$file"
        mkdir -p "$staging$(pkg-config --variable=includedir libsafec)/safeclib" ;;
    libbrisolt.so*)
        if [ -n "$needed_name" ]; then
            "${CXX:-c++}" -shared -fPIC -I"$source/entry" -o "$staging/usr/lib/$file" \
                "$source/standins/brisolt/brisolt_standin.cpp" ||
                { fail "could not build $file"; exit 1; }
        else
            : >"$staging/usr/lib/$file"
        fi ;;
    *) : >"$staging/usr/lib/$file" ;;
    esac
done
environment=
while [ $# -gt 0 ]; do
    case $1 in
    -*) break ;;
    *=*) environment="$environment $(staged "$1")"; shift ;;
    *) break ;;
    esac
done
for argument in "$@"; do
    set -- "$@" "$(staged "$argument")"
    shift
done

# Configured twice, as a tree's rebuild or a builder's second look does: the
# second time, with the first one's cache, must end and say the same.
for time in first again; do
    log=$work/configure-$time.log got=ok
    # shellcheck disable=SC2086 # the environment's words are NAME=VALUE
    env $environment "$cmake" -S "$source" -B "$work/build" -DBUILD_TESTING=OFF "$@" \
        >"$log" 2>&1 </dev/null || got=error
    # The message that configure stops with, its lines as CMake broke and
    # indented them joined again; or its status lines.
    if [ "$got" = error ]; then
        said=$(awk '/^CMake Error at .* \(message\):$/ { on = 1; next }
            on && (/^Call Stack/ || /^-- / || /^CMake /) { exit }
            on' "$log" | tr '\n' ' ' | tr -s ' ' | sed 's/^ //; s/ $//')
    else
        said=$(sed -n 's/^-- //p' "$log")
    fi
    # A case ends by its message alone, not by an error of CMake's on the way,
    # as an older CMake gives for a command it lacks.
    others=$(grep '^CMake Error' "$log" | grep -v ' (message):$')
    if [ -n "$others" ]; then
        fail "configure ($time) met other errors: $others"
    elif [ "$got" != "$want" ]; then
        fail "configure ($time) ended $got, not $want"
    elif ! echo "$said" | grep -qxF -- "$text"; then
        fail "configure ($time) did not say: $text"
        echo "It said: $said"
    fi
    [ "$failures" -eq 0 ] || { tail -n 30 "$log"; exit 1; }
done
echo "configure ended $got, twice, saying: $text"

if [ -n "$needed_name" ]; then
    "$cmake" --build "$work/build" --target tarnel >"$work/build.log" 2>&1 ||
        { tail -n 30 "$work/build.log"; fail "tarnel did not build"; exit 1; }
    got=$(needed readelf "$work/build/tarnel" | grep libbrisolt)
    [ "$got" = "$needed_name" ] ||
        { fail "tarnel needs libbrisolt as $got, not $needed_name"; exit 1; }
    echo "tarnel needs libbrisolt as $needed_name"
fi
