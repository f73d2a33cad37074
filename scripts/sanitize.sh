#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds tarnel, the stand-in and the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, any report fatal, and runs the whole suite.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build test

# vptr checking needs RTTI, which the tool is built without.
sanitize="-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DTARNEL_BRISOLT=standin -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize"
cmake --build build/sanitize --parallel
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=86 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize --output-on-failure --no-tests=error --parallel "$(nproc)"
