#!/bin/sh
# SPDX-License-Identifier: MIT
# Footprint of tarnel: instructions per run (callgrind), against a floor
# program that only loads the same libraries, and the stripped sizes of the
# executable for the host and for big-endian MIPS.
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=tests/checks.sh
. tests/checks.sh
sh scripts/install-deps.sh build cross bench

build=build/bench
# Neither program carries a RUNPATH: both find the stand-in through
# LD_LIBRARY_PATH.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF -DTARNEL_BRISOLT=standin >/dev/null
cmake --build "$build" --parallel >/dev/null
tarnel=$build/tarnel
standin=$build/standins/brisolt

# The floor is built with tarnel's flags (MinSizeRel's, and the compiler's
# own defaults), and needs the same three libraries.
floor=$build/floor
# shellcheck disable=SC2046 # pkg-config's flags are words
cc -Os -DNDEBUG bench/floor.c -o "$floor" -Wl,--no-as-needed -L"$standin" -lbrisolt $(pkg-config --libs libsafec)

# A fixed, small environment: the loader and the stand-in scan it, and the
# counts should not depend on the caller's. Every library is bound at load
# (LD_BIND_NOW), as tarnel is: otherwise the stand-in's own lazy lookups,
# which the floor never makes, would count as tarnel's.
valgrind=$(command -v valgrind)
instructions() {
    env -i LD_BIND_NOW=1 LD_LIBRARY_PATH="$standin" BRISOLT_STANDIN_QUIET=1 "$valgrind" --tool=callgrind --callgrind-out-file=/dev/null "$@" \
        2>&1 >/dev/null | sed -n 's/.*Collected : //p'
}

typical="-O ADD -I br0 -R eth0 -T i4 -G 239.1.1.1 -S 192.168.1.10 -p 17 -s 100 -d 200 -m 01:00:5e:01:01:01"
floor_count=$(instructions "$floor")
# shellcheck disable=SC2086
typical_count=$(instructions "$tarnel" $typical)
usage_count=$(instructions "$tarnel" -M)
refused_count=$(instructions "$tarnel" -p udp)

echo "instructions per run (callgrind, x86_64, MinSizeRel)"
printf '  %-36s %9s %9s\n' run total "above floor"
printf '  %-36s %9d\n' "floor (empty main, same libraries)" "$floor_count"
printf '  %-36s %9d %9d\n' "typical add request" "$typical_count" $((typical_count - floor_count))
printf '  %-36s %9d %9d\n' "usage (-M)" "$usage_count" $((usage_count - floor_count))
printf '  %-36s %9d %9d\n' "refused value (-p udp)" "$refused_count" $((refused_count - floor_count))
echo "  target: the typical request at most 16000 above the floor (cli/values.cpp says"
echo "  what each imported function costs)"

stripped=$build/tarnel.stripped
strip -o "$stripped" "$tarnel"
echo
echo "stripped size, x86_64 executable (bytes)"
size "$stripped" | sed 's/^/  /'
echo "  file: $(wc -c <"$stripped") bytes"
echo "  NEEDED: $(needed readelf "$tarnel" | tr '\n' ' ')"

# MIPS: the linked executable as it goes on flash, stripped. It is linked
# against the test stand-in of safeclib (Debian has no MIPS safeclib), which
# changes only what it imports from, not its own size.
mips=build/mips
sh scripts/suite.sh mips >/dev/null
mips-linux-gnu-strip -o "$mips/tarnel.stripped" "$mips/tarnel"
echo
echo "stripped size, big-endian MIPS32r2 executable (bytes)"
mips-linux-gnu-size "$mips/tarnel.stripped" | sed 's/^/  /'
echo "  file: $(wc -c <"$mips/tarnel.stripped") bytes"
echo "  target: text under 8192"

# The device's ABI (soft-float, musl): the instructions that qemu runs in
# single-step mode, one logged trace each, from musl's loader on, for the
# typical request and for the floor linked with the same libraries; and of
# those, the ones in tarnel's own text. With musl every import is bound at
# load, so each one's cost is in these counts.
musl=build/mips-musl
sh scripts/suite.sh mips-musl >/dev/null
root=$(sh scripts/musl-toolchain.sh 2>/dev/null | tail -n 1)
sysroot=$root/mips-linux-musl prefix=$root/bin/mips-linux-musl-
libraries=$musl/standins/brisolt:$musl/standins/safeclib
"${prefix}gcc" -Os -DNDEBUG bench/floor.c -o "$musl/floor" -Wl,--no-as-needed \
    -L"$musl/standins/brisolt" -lbrisolt -L"$musl/standins/safeclib" -lsafec-standin
trace=$musl/qemu-trace.log
traced() {
    env -i BRISOLT_STANDIN_QUIET=1 LD_LIBRARY_PATH="$libraries" qemu-mips-static -L "$sysroot" -singlestep \
        -d exec,nochain -D "$trace" "$@" >/dev/null 2>&1 || true
}
# The guest address of each instruction run: the second field in brackets.
addresses() { sed -n 's|^Trace [^[]*\[[0-9a-f]*/\([0-9a-f]*\)/.*|\1|p' "$trace"; }
traced "$musl/floor"
musl_floor=$(addresses | wc -l)
# shellcheck disable=SC2086
traced "$musl/tarnel" $typical
musl_typical=$(addresses | wc -l)
text=$("${prefix}readelf" -SW "$musl/tarnel" |
    sed -n 's/.* \.text *PROGBITS *\([0-9a-f]*\) [0-9a-f]* \([0-9a-f]*\) .*/\1 \2/p')
own=$(addresses | awk -v start="${text% *}" -v size="${text#* }" '
    function value(hex, i, n) { n = 0; for (i = 1; i <= length(hex); i++)
        n = n * 16 + index("0123456789abcdef", substr(hex, i, 1)) - 1; return n }
    BEGIN { low = value(start); high = low + value(size) }
    { pc = value($1); if (pc >= low && pc < high) n++ } END { print n + 0 }')
echo
echo "instructions per run (qemu, big-endian MIPS32r2, soft-float, musl, MinSizeRel)"
printf '  %-36s %9d\n' "floor (empty main, same libraries)" "$musl_floor"
printf '  %-36s %9d %9d above floor, %d in tarnel'"'"'s own text\n' "typical add request" "$musl_typical" \
    $((musl_typical - musl_floor)) "$own"
