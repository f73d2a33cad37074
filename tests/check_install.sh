#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs into a scratch DESTDIR and checks that exactly the command and its
# manual arrive, and that the command carries no RPATH or RUNPATH.
# usage: check_install.sh CMAKE BUILD_DIR SCRATCH_DIR READELF
set -u
cmake=$1 build=$2 scratch=$3 readelf=$4
rm -rf "$scratch"
DESTDIR=$scratch "$cmake" --install "$build" --prefix /usr >/dev/null || exit 1
files=$(cd "$scratch" && find . -type f -o -type l | sort | tr '\n' ' ')
echo "installed: $files"
failures=0
[ "$files" = "./usr/sbin/tarnel ./usr/share/man/man8/tarnel.8 " ] || {
    echo "FAIL: expected ./usr/sbin/tarnel and ./usr/share/man/man8/tarnel.8"
    failures=1
}
if "$readelf" -d "$scratch/usr/sbin/tarnel" | grep -Eq 'RPATH|RUNPATH'; then
    echo "FAIL: the installed command carries $("$readelf" -d "$scratch/usr/sbin/tarnel" | grep -E 'RPATH|RUNPATH')"
    failures=1
fi
rm -rf "$scratch"
[ "$failures" -eq 0 ] && echo "install checked"
