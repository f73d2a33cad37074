#!/bin/sh
# SPDX-License-Identifier: MIT
# Configures tarnel alone, afresh, against the files a case stages, and checks
# that configure ends as expected, saying TEXT.
# usage: check_configure.sh CMAKE SOURCE WORK ok|error TEXT [STAGED=FILE,...]
#                           [NAME=VALUE...] [CMAKE-ARGUMENT...]
#   STAGED     files made below WORK/staging/usr/lib: empty ones, which is all
#              that configure looks at, or for a .pc file a copy of this
#              machine's libsafec.pc
#   NAME=VALUE an environment variable for configure
#   @STAGING@  in TEXT and the arguments, stands for WORK/staging
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
cmake=$1 source=$2 work=$3 want=$4
shift 4
staging=$work/staging
staged() { echo "$1" | sed "s|@STAGING@|$staging|g"; }
text=$(staged "$1")
shift
rm -rf "$work"
mkdir -p "$staging/usr/lib/pkgconfig"

case ${1-} in
STAGED=*)
    for file in $(echo "${1#STAGED=}" | tr , ' '); do
        case $file in
        *.pc) cp "$(pkg-config --variable=pcfiledir libsafec)/libsafec.pc" "$staging/usr/lib/$file" ;;
        *) : >"$staging/usr/lib/$file" ;;
        esac
    done
    shift
    ;;
esac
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
    # CMake breaks and indents a message's lines.
    said=$(tr '\n' ' ' <"$log" | tr -s ' ')
    # A case ends by its message alone, not by an error of CMake's on the way,
    # as an older CMake gives for a command it lacks.
    others=$(grep '^CMake Error' "$log" | grep -v ' (message):$')
    if [ -n "$others" ]; then
        fail "configure ($time) met other errors: $others"
    elif [ "$got" != "$want" ]; then
        fail "configure ($time) ended $got, not $want"
    elif ! echo "$said" | grep -qF -- "$text"; then
        fail "configure ($time) did not say: $text"
    fi
    [ "$failures" -eq 0 ] || { tail -n 30 "$log"; exit 1; }
done
echo "configure ended $got, twice, saying: $text"
