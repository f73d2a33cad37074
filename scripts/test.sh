#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds tarnel with its tests, warnings as errors, and runs the whole suite.
# Further arguments go to ctest (e.g. -L end_to_end to pick tests by label).
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build test

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DTARNEL_BRISOLT=standin
cmake --build build/test --parallel
ctest --test-dir build/test --output-on-failure --no-tests=error --parallel "$(nproc)" "$@"
