#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds tarnel and its whole suite for big-endian MIPS32r2 with Debian's
# cross compilers, and runs every test under qemu: the end-to-end tables
# against the MIPS tarnel and the MIPS stand-in of libbrisolt, the exported
# functions, the layout, the ELF and the install. Debian has no safeclib for
# this target, so the build links the test stand-in of safeclib.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build cross

cmake -S . -B build/mips -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mips-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DTARNEL_BRISOLT=standin -DTARNEL_SAFECLIB=standin
cmake --build build/mips --parallel
file build/mips/cli/tarnel
ctest --test-dir build/mips --output-on-failure --no-tests=error --parallel "$(nproc)"
