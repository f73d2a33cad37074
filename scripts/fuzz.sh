#!/bin/sh
# SPDX-License-Identifier: MIT
# Fuzzes tarnel's whole command line in-process with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, for SECONDS (default 60); fails on any finding.
# usage: fuzz.sh [SECONDS]
set -eu
seconds=${1:-60}
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build checks

sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DTARNEL_FUZZ=ON -DTARNEL_BRISOLT=standin -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build/fuzz --parallel --target tarnel_fuzz

# New inputs go to a scratch corpus; the seeds in fuzz/corpus stay as committed.
mkdir -p build/fuzz/corpus build/fuzz/findings
build/fuzz/fuzz/tarnel_fuzz build/fuzz/corpus fuzz/corpus -dict=fuzz/tarnel.dict \
    -max_total_time="$seconds" -max_len=1024 -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/findings/
