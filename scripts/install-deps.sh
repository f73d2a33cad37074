#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian packages that a set of tasks needs, where any is missing.
# usage: install-deps.sh SET...
#        install-deps.sh --packages SET...    the sets' packages, one a line; installs nothing
#   SET: build, test, cross, checks, package, bench, wheels, musl-toolchain or musl-safeclib
set -eu

usage="usage: install-deps.sh [--packages] SET... (build, test, cross, checks, package, bench, wheels, musl-toolchain, musl-safeclib)"
list=
if [ "${1-}" = --packages ]; then
    list=yes
    shift
fi
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
packages=
for set in "$@"; do
    case $set in
    build) packages="$packages g++ cmake make ninja-build pkg-config libsafec-dev" ;;
    # git: the release check reads the recipes' commit in the history.
    test) packages="$packages libgtest-dev binutils mandoc git" ;;
    cross) packages="$packages g++-mips-linux-gnu qemu-user-static googletest libsafec-dev file mandoc" ;;
    # libclang-rt-dev is the sanitizer and fuzzer runtime of the clang it comes with.
    checks) packages="$packages clang libclang-rt-dev lld clang-tidy clang-format cppcheck valgrind mandoc shellcheck" ;;
    # The recipe cases: git and rsync copy the checkout; Buildroot's
    # dependency check and its check-package with shellcheck; OpenWrt's host
    # tools (perl for check FIXUP=1, zstd and xz for a git source's archive,
    # config.guess from autotools-dev); qemu runs what each tree built.
    package) packages="$packages git rsync wget cpio bc unzip file patch bzip2 perl python3 python3-magic
        shellcheck make zstd xz-utils gzip autotools-dev cmake ninja-build pkgconf qemu-user-static" ;;
    bench) packages="$packages valgrind binutils-mips-linux-gnu" ;;
    wheels) packages="$packages python3 python3-venv" ;; # other CMake releases, from their wheels
    # scripts/musl-toolchain.sh: gcc from gcc-12-source, musl by apt-get source
    # (dpkg-dev unpacks it), Debian's MIPS binutils, qemu for its test run.
    musl-toolchain) packages="$packages gcc g++ make xz-utils dpkg-dev gcc-12-source libgmp-dev libmpfr-dev libmpc-dev binutils-mips-linux-gnu qemu-user-static"
        packages="$packages linux-libc-dev-mips-cross" ;; # the kernel's headers, for Buildroot
    # scripts/musl-safeclib.sh: safeclib's release unpacked, configured and made
    # with that toolchain, and tried under qemu.
    musl-safeclib) packages="$packages make xz-utils qemu-user-static" ;;
    *) echo "install-deps.sh: unknown set '$set'" >&2; echo "$usage" >&2; exit 2 ;;
    esac
done

if [ -n "$list" ]; then
    # shellcheck disable=SC2086 # the packages are words
    printf '%s\n' $packages | sort -u
    exit 0
fi

# Without dpkg nothing can be installed here: what is there may be enough.
if ! command -v dpkg-query >/dev/null; then
    echo "install-deps.sh: no dpkg; would have installed, where missing:$packages" >&2
    exit 0
fi
missing=
for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing="$missing $package"
done
[ -n "$missing" ] || exit 0

sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "Installing:$missing"
$sudo apt-get update -q
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
