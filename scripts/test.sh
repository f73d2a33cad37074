#!/bin/sh
# SPDX-License-Identifier: MIT
# The whole suite, warnings as errors, in build/plain; further arguments go to
# ctest (e.g. -L end_to_end to pick tests by label).
exec sh "$(dirname "$0")/suite.sh" plain "$@"
