#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the layout probe and checks the entry's bytes, as printed by the probe
# and as received by the stand-in library, for the target's byte order.
# usage: check_layout.sh BIG_ENDIAN|LITTLE_ENDIAN COMMAND...
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
order=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

int32() { # the four bytes of a 32-bit integer given as four bytes, most significant first
    if [ "$order" = BIG_ENDIAN ]; then echo "$1 $2 $3 $4"; else echo "$4 $3 $2 $1"; fi
}
zeros() { i=0; while [ "$i" -lt "$1" ]; do printf ' 00'; i=$((i + 1)); done; }

expected=$(
    printf '6c 61 6e 30%s' "$(zeros 16)"
    printf ' 77 61 6e 30%s' "$(zeros 16)"
    printf ' %s 10 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f' "$(int32 00 00 00 01)"
    printf ' %s 0a 00 00 01%s' "$(int32 00 00 00 00)" "$(zeros 12)"
    printf ' %s %s %s' "$(int32 01 02 03 04)" "$(int32 05 06 07 08)" "$(int32 ff ff ff fe)"
    printf ' a0 a1 a2 a3 a4 a5 00 00'
)

BRISOLT_STANDIN_REQUESTS=$work/requests BRISOLT_STANDIN_QUIET='' "$@" >"$work/out" 2>"$work/err"
status=$?

[ "$status" -eq 0 ] || fail "probe exited with $status: $(cat "$work/err")"
grep -qx 'size 100' "$work/out" || fail "size: $(grep size "$work/out")"
grep -qx 'offsets 20 40 60 80 84 88 92 4' "$work/out" || fail "$(grep offsets "$work/out")"
printed=$(sed '1,2d' "$work/out" | tr '\n' ' ' | sed 's/ *$//')
[ "$printed" = "$expected" ] || fail "probe's bytes
  got:  $printed
  want: $expected"
received=$(tail -c 100 "$work/requests" 2>/dev/null | od -An -v -tx1 | tr -s ' \n' '  ' | sed 's/^ //; s/ $//')
head -n 1 "$work/requests" 2>/dev/null | grep -qx 'fapi_mch_add_entry 100' ||
    fail "the stand-in recorded no add"
[ "$received" = "$expected" ] || fail "library's bytes
  got:  $received
  want: $expected"
grep -q 'proto 16909060 sport 84281096 dport -2 mac a0:a1:a2:a3:a4:a5 -> 0$' "$work/err" ||
    fail "the stand-in read: $(cat "$work/err")"

[ "$failures" -eq 0 ] || exit 1
echo "layout checked for $order: size 100, offsets, byte order, as sent to the library"
