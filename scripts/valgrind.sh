#!/bin/sh
# Runs the end-to-end tests with every tarnel process under valgrind's
# memcheck; any error makes that process exit 99, and its test fail.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build test checks

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DTARNEL_USE_STANDIN=ON
cmake --build build/test --parallel
TARNEL_TEST_WRAPPER="$(command -v valgrind) --quiet --error-exitcode=99 --track-origins=yes" \
    ctest --test-dir build/test --output-on-failure --parallel "$(nproc)" -R '^Cases/(Sent|Unsent)\.|^StandIn\.'
