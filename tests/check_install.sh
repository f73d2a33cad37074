#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a build into a scratch DESTDIR and checks that exactly FILES arrive
# (by default tarnel's install), that none carries RPATH or RUNPATH, and that
# none needs libstdc++. A SOURCE folder given instead of a build is configured
# and built there first, as a project of its own.
# usage: check_install.sh CMAKE READELF SCRATCH BUILD|SOURCE [FILE...]
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
cmake=$1 readelf=$2 scratch=$3 build=$4
shift 4
want=${*:-$tarnel_install}
rm -rf "$scratch"
mkdir -p "$scratch"
if [ -e "$build/CMakeLists.txt" ]; then
    if ! { "$cmake" -S "$build" -B "$scratch/build" >"$scratch/build.log" 2>&1 &&
        "$cmake" --build "$scratch/build" >>"$scratch/build.log" 2>&1; }; then
        cat "$scratch/build.log"
        echo "FAIL: $build does not build alone"
        exit 1
    fi
    build=$scratch/build
fi
DESTDIR=$scratch/root "$cmake" --install "$build" --prefix /usr >/dev/null || exit 1
files=$(installed "$scratch/root")
echo "installed: $files"
[ "$files" = "$want" ] || fail "expected $want"
for file in $files; do
    [ ! -L "$scratch/root/$file" ] || continue
    if "$readelf" -d "$scratch/root/$file" 2>/dev/null | grep -Eq 'RPATH|RUNPATH'; then
        fail "$file carries $("$readelf" -d "$scratch/root/$file" | grep -E 'RPATH|RUNPATH')"
    fi
    # A test image or a device may have no libstdc++.
    case " $(needed "$readelf" "$scratch/root/$file" 2>/dev/null | tr '\n' ' ') " in
    *" libstdc++"*) fail "$file needs libstdc++" ;;
    esac
done
rm -rf "$scratch"
[ "$failures" -eq 0 ] && echo "install checked"
