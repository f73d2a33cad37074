#!/bin/sh
# SPDX-License-Identifier: MIT
# Compiles every source of tarnel and of the stand-in for big-endian MIPS32r2
# with Debian's cross compilers, and checks the record's layout under qemu.
# tarnel itself is not linked: safeclib is not packaged for this target, so
# the sources are compiled against its headers, which are the same everywhere.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build cross

cmake -S tests/target -B build/mips -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mips-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DTARNEL_SAFEC_INCLUDE_DIR="$(pkg-config --variable=includedir libsafec)/safeclib"
cmake --build build/mips --parallel
ctest --test-dir build/mips --output-on-failure
