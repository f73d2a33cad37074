#!/bin/sh
# SPDX-License-Identifier: MIT
# Configures tarnel alone, afresh and then again, as CASE says, and compares
# what configure said with the case's NAME.expected, whole; on a difference,
# shows it as a unified diff.
# usage: check_configure.sh CMAKE SOURCE WORK CASE
# CASE holds one KEY=VALUE a line, in any order ('#' begins a comment):
#   ENDS=ok|error    how configure must end
#   STAGED=FILE      a file made below WORK/staging/usr/lib: an empty one,
#                    which is all that configure looks at, or for a .pc file a
#                    copy of this machine's libsafec.pc with, below
#                    WORK/staging, the empty folder of its headers
#   STAGED=LINK->FILE  a symbolic link LINK to FILE, beside it
#   NEEDED=NAME      the staged libbrisolt files are built from the stand-in's
#                    source without a SONAME, as a vendor's often is; tarnel is
#                    built too, and must need libbrisolt as NAME
#   ENV=NAME=VALUE   an environment variable for configure, which sees no
#                    other PKG_CONFIG_* and no CMake search path from the
#                    environment
#   ARG=ARGUMENT     one argument for configure, in the order given
# In VALUE and ARGUMENT, @STAGING@ stands for WORK/staging. What configure
# said is each status line of tarnel's choices (-- libbrisolt:, -- safeclib:)
# and each error it printed, or warning at a file of tarnel's, without its
# line number or call stack; in it, WORK/staging reads @STAGING@ and this
# machine's libsafec.so, as its .pc file names it, @SAFECLIB@.
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/../checks.sh"
[ $# -eq 4 ] || { echo "usage: check_configure.sh CMAKE SOURCE WORK CASE" >&2; exit 2; }
cmake=$1 source=$2 work=$3 case_file=$4
expected=${case_file%.case}.expected
unset PKG_CONFIG PKG_CONFIG_LIBDIR PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR \
    CMAKE_LIBRARY_PATH CMAKE_PREFIX_PATH LIB
staging=$work/staging
safeclib=$(pkg-config --variable=libdir libsafec)/libsafec.so
newline='
'

# replace TEXT FROM TO: TEXT with every FROM in it read as TO, literally.
replace() {
    from=$2 to=$3 awk 'BEGIN { from = ENVIRON["from"]; to = ENVIRON["to"] }
    {
        out = ""
        while ((at = index($0, from)) > 0) {
            out = out substr($0, 1, at - 1) to
            $0 = substr($0, at + length(from))
        }
        print out $0
    }' <<END
$1
END
}

rm -rf "$work"
mkdir -p "$work"
# pkg-config splits the paths it prefixes with PKG_CONFIG_SYSROOT_DIR at
# blanks: below a folder whose path holds one, the staging is a folder of
# its own, without, that WORK/staging links to.
case $staging in
*[[:space:]]*)
    staging=$(mktemp -d "${TMPDIR:-/tmp}/tarnel-configure.XXXXXX") || exit 1
    trap 'rm -rf "$staging"' EXIT
    ln -s "$staging" "$work/staging"
    echo "staging in $staging, as the path of $work holds a blank" ;;
esac

# The case, read whole before anything is staged, so that no key depends
# on where it stands.
ends='' staged='' needed_name='' environment='' arguments=''
while IFS= read -r line || [ -n "$line" ]; do
    value=$(replace "${line#*=}" @STAGING@ "$staging")
    case $line in
    '' | '#'*) ;;
    ENDS=ok | ENDS=error) ends=${line#ENDS=} ;;
    STAGED=?*) staged="$staged${line#STAGED=}$newline" ;;
    NEEDED=?*) needed_name=${line#NEEDED=} ;;
    ENV=[A-Za-z_]*=*) environment="$environment$value$newline" ;;
    ARG=?*) arguments="$arguments$value$newline" ;;
    *) echo "check_configure.sh: $case_file: no such line: $line" >&2; exit 2 ;;
    esac
done <"$case_file"
[ -n "$ends" ] || { echo "check_configure.sh: $case_file: no ENDS=ok|error" >&2; exit 2; }
[ -f "$expected" ] || { echo "check_configure.sh: no $expected" >&2; exit 2; }

mkdir -p "$staging/usr/lib/pkgconfig"
links=''
while IFS= read -r file; do
    case $file in
    '') ;;
    *'->'*) links="$links$file$newline" ;;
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
done <<END
$staged
END
while IFS= read -r link; do
    [ -z "$link" ] || ln -s "${link#*->}" "$staging/usr/lib/${link%%->*}"
done <<END
$links
END

# Configure's arguments, in order, as the positional parameters.
set --
while IFS= read -r argument; do
    [ -z "$argument" ] || set -- "$@" "$argument"
done <<END
$arguments
END
while IFS= read -r variable; do
    [ -z "$variable" ] || export "${variable?}"
done <<END
$environment
END

# said LOG: what configure said, as the golden files hold it.
said() {
    awk '
        /^-- (libbrisolt|safeclib): / { print; block = 0; next }
        /^CMake Error/ || /^CMake Warning( \(dev\))? at [^\/]/ {
            sub(/:[0-9]+ \(/, " (")
            print; block = 1; next
        }
        block && (/^$/ || /^ /) { print; next }
        { block = 0 }
    ' "$1"
}

# Configured twice, as a tree's rebuild or a builder's second look does: the
# second time, with the first one's cache, must end and say the same.
for time in first again; do
    log=$work/configure-$time.log got=ok
    "$cmake" -S "$source" -B "$work/build" -DBUILD_TESTING=OFF "$@" >"$log" 2>&1 </dev/null ||
        got=error
    said=$(said "$log")
    said=$(replace "$said" "$staging" @STAGING@)
    replace "$said" "$safeclib" @SAFECLIB@ >"$work/said-$time"
    if [ "$got" != "$ends" ]; then
        fail "configure ($time) ended $got, not $ends"
    fi
    if ! diff -u "$expected" "$work/said-$time" >"$work/diff-$time"; then
        fail "configure ($time) did not say what $(basename "$expected") holds:"
        cat "$work/diff-$time"
    fi
    [ "$failures" -eq 0 ] || { echo "The log, $log, ends:"; tail -n 30 "$log"; exit 1; }
done
echo "configure ended $ends, twice, saying what $(basename "$expected") holds"

if [ -n "$needed_name" ]; then
    "$cmake" --build "$work/build" --target tarnel >"$work/build.log" 2>&1 ||
        { tail -n 30 "$work/build.log"; fail "tarnel did not build"; exit 1; }
    got=$(needed readelf "$work/build/tarnel" | grep libbrisolt)
    [ "$got" = "$needed_name" ] ||
        { fail "tarnel needs libbrisolt as $got, not $needed_name"; exit 1; }
    echo "tarnel needs libbrisolt as $needed_name"
fi
