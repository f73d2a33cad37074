# SPDX-License-Identifier: MIT
# Sourced by the scripts whose steps run long.
# ticking EVERY MESSAGE COMMAND...: runs COMMAND, and says on standard error
# every EVERY seconds while it runs how long it has run ("MESSAGE, N s so
# far"); returns COMMAND's status.
ticking() {
    every=$1 message=$2
    shift 2
    (
        trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
        seconds=0
        while kill -0 $$ 2>/dev/null; do
            sleep "$every" >/dev/null 2>&1 &
            sleeper=$!
            wait "$sleeper"
            seconds=$((seconds + every))
            echo "$message, $seconds s so far" >&2
        done
    ) &
    ticker=$!
    status=0
    "$@" || status=$?
    kill "$ticker" 2>/dev/null || true
    wait "$ticker" 2>/dev/null || true
    return "$status"
}
