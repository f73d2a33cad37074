#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the end-to-end tests with every tarnel process under valgrind's
# memcheck; any error makes that process exit 99, and its test fail.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh checks

TARNEL_TEST_WRAPPER="$(command -v valgrind) --quiet --error-exitcode=99 --track-origins=yes" \
    sh scripts/test.sh -L end_to_end
