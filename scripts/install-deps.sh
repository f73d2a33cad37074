#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian packages that a set of tasks needs, where any is missing.
# usage: install-deps.sh build|test|cross|checks|package|bench|wheels|musl-toolchain ...
set -eu

packages=
for set in "$@"; do
    case $set in
    build) packages="$packages g++ cmake make ninja-build pkg-config libsafec-dev" ;;
    test) packages="$packages libgtest-dev binutils mandoc" ;;
    cross) packages="$packages g++-mips-linux-gnu qemu-user-static googletest libsafec-dev file mandoc" ;;
    # libclang-rt-dev is the sanitizer and fuzzer runtime of the clang it comes with.
    checks) packages="$packages clang libclang-rt-dev lld clang-tidy clang-format cppcheck valgrind mandoc shellcheck" ;;
    # The recipe cases copy the checkout's files; Buildroot copies a local tree with rsync.
    package) packages="$packages git rsync"
        # The real Buildroot tree: what its dependency check asks for, its
        # check-package with shellcheck, qemu to run what it built.
        packages="$packages wget cpio bc unzip file patch bzip2 perl python3 python3-magic shellcheck qemu-user-static" ;;
    bench) packages="$packages valgrind binutils-mips-linux-gnu" ;;
    wheels) packages="$packages python3 python3-venv" ;; # other CMake releases, from their wheels
    # scripts/musl-toolchain.sh: gcc from gcc-12-source, musl by apt-get source
    # (dpkg-dev unpacks it), Debian's MIPS binutils, qemu for its test run.
    musl-toolchain) packages="$packages gcc g++ make xz-utils dpkg-dev gcc-12-source libgmp-dev libmpfr-dev libmpc-dev binutils-mips-linux-gnu qemu-user-static"
        packages="$packages linux-libc-dev-mips-cross" ;; # the kernel's headers, for Buildroot
    *) echo "install-deps.sh: unknown set '$set'" >&2; exit 2 ;;
    esac
done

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
