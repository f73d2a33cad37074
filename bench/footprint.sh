#!/bin/sh
# SPDX-License-Identifier: MIT
# Footprint of tarnel against its targets; fails where one is missed.
# usage: footprint.sh host TARNEL FLOOR STANDIN
#          instructions per run (callgrind), against FLOOR, a program that
#          only loads the same libraries: the typical request at most 16000
#          above it (cli/values.cpp says what each imported function costs)
#        footprint.sh mips TOP ROW
#          the stripped text of the tarnel that suite.sh ROW left in
#          TOP/build/ROW under 8192 bytes; on musl also the instructions
#          that qemu runs for the typical request, from the loader on. What
#          it makes goes to ./ROW, leaving that build as the row left it
set -eu
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/../tests/checks.sh"
typical="-O ADD -I br0 -R eth0 -T i4 -G 239.1.1.1 -S 192.168.1.10 -p 17 -s 100 -d 200 -m 01:00:5e:01:01:01"
instructions_target=16000 text_target=8192

case ${1-} in
host)
    tarnel=$2 floor=$3 standin=$4
    # A fixed, small environment: the loader and the stand-in scan it. Every
    # library is bound at load (LD_BIND_NOW), as tarnel is: otherwise the
    # stand-in's own lazy lookups, which the floor never makes, would count
    # as tarnel's.
    valgrind=$(command -v valgrind)
    instructions() {
        env -i LD_BIND_NOW=1 LD_LIBRARY_PATH="$standin" BRISOLT_STANDIN_QUIET=1 "$valgrind" --tool=callgrind \
            --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'
    }
    floor_count=$(instructions "$floor")
    # shellcheck disable=SC2086
    typical_count=$(instructions "$tarnel" $typical)
    usage_count=$(instructions "$tarnel" -M)
    refused_count=$(instructions "$tarnel" -p udp)
    for count in "$floor_count" "$typical_count" "$usage_count" "$refused_count"; do
        [ -n "$count" ] || { echo "FAIL: callgrind counted nothing (valgrind: ${valgrind:-not found})"; exit 1; }
    done
    echo "instructions per run (callgrind, $(uname -m))"
    printf '  %-36s %9s %11s\n' run total "above floor"
    printf '  %-36s %9d\n' "floor (empty main, same libraries)" "$floor_count"
    printf '  %-36s %9d %11d\n' "typical add request" "$typical_count" $((typical_count - floor_count))
    printf '  %-36s %9d %11d\n' "usage (-M)" "$usage_count" $((usage_count - floor_count))
    printf '  %-36s %9d %11d\n' "refused value (-p udp)" "$refused_count" $((refused_count - floor_count))
    echo "  NEEDED: $(needed readelf "$tarnel" | tr '\n' ' ')"
    [ $((typical_count - floor_count)) -le $instructions_target ] ||
        fail "the typical request runs $((typical_count - floor_count)) instructions above the floor, more than $instructions_target"
    ;;
mips)
    top=$2 row=$3 build=$2/build/$3
    if [ ! -f "$build/CMakeCache.txt" ] || [ ! -x "$build/tarnel" ]; then
        echo "FAIL: $build holds no built tarnel: run sh scripts/suite.sh $row first"
        exit 1
    fi
    cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
    prefix=$(cached TARNEL_CROSS_PREFIX) sysroot=$(cached TARNEL_CROSS_ROOT) out=$PWD/$row
    mkdir -p "$out"
    # The executable as it goes on flash.
    "${prefix}strip" -o "$out/tarnel.stripped" "$build/tarnel"
    echo "stripped size of build/$row/tarnel (bytes), $(cached CMAKE_BUILD_TYPE)"
    "${prefix}size" "$out/tarnel.stripped" | sed 's/^/  /'
    echo "  file: $(wc -c <"$out/tarnel.stripped") bytes"
    text=$("${prefix}size" "$out/tarnel.stripped" | awk 'NR == 2 { print $1 }')
    [ -n "$text" ] || { echo "FAIL: ${prefix}size read no text size"; exit 1; }
    [ "$text" -lt $text_target ] || fail "text is $text bytes, not under $text_target"

    if [ "$(needed "${prefix}readelf" "$build/tarnel" | grep -c '^libc\.so$')" -eq 1 ]; then
        # musl binds every import at load, so each one's cost is in these
        # counts: the instructions that qemu runs in single-step mode, one
        # logged trace each, for the typical request and for the floor
        # linked with the same libraries, and of those, tarnel's own text's.
        # The floor needs the safeclib that tarnel does: the stand-in, or the
        # release staged below the target's root, which the loader finds there.
        libraries=$build/standins/brisolt:$build/standins/safeclib
        safec_folder=$build/standins/safeclib safec=safec-standin
        [ "$(cached TARNEL_SAFECLIB)" != system ] || safec_folder=$sysroot/usr/lib safec=safec
        "${prefix}gcc" -Os -DNDEBUG "$top/bench/floor.c" -o "$out/floor" -Wl,--no-as-needed \
            -L"$build/standins/brisolt" -lbrisolt -L"$safec_folder" -l$safec
        needed "${prefix}readelf" "$out/floor" | grep -qx "$(needed "${prefix}readelf" "$build/tarnel" |
            grep '^libsafec')" || fail "the floor does not need the libsafec that tarnel needs"
        trace=$out/qemu-trace.log
        traced() {
            env -i BRISOLT_STANDIN_QUIET=1 LD_LIBRARY_PATH="$libraries" qemu-mips-static -L "$sysroot" \
                -singlestep -d exec,nochain -D "$trace" "$@" >/dev/null 2>&1 || true
        }
        # The guest address of each instruction run: the second field in brackets.
        addresses() { sed -n 's|^Trace [^[]*\[[0-9a-f]*/\([0-9a-f]*\)/.*|\1|p' "$trace"; }
        traced "$out/floor"
        floor_count=$(addresses | wc -l)
        # shellcheck disable=SC2086
        traced "$build/tarnel" $typical
        typical_count=$(addresses | wc -l)
        section=$("${prefix}readelf" -SW "$build/tarnel" |
            sed -n 's/.* \.text *PROGBITS *\([0-9a-f]*\) [0-9a-f]* \([0-9a-f]*\) .*/\1 \2/p')
        own=$(addresses | awk -v start="${section% *}" -v size="${section#* }" '
            function value(hex, i, n) { n = 0; for (i = 1; i <= length(hex); i++)
                n = n * 16 + index("0123456789abcdef", substr(hex, i, 1)) - 1; return n }
            BEGIN { low = value(start); high = low + value(size) }
            { pc = value($1); if (pc >= low && pc < high) n++ } END { print n + 0 }')
        echo "instructions per run (qemu, from musl's loader on)"
        printf '  %-36s %9d\n' "floor (empty main, same libraries)" "$floor_count"
        printf '  %-36s %9d %9d above floor, %d in tarnel'"'"'s own text\n' "typical add request" \
            "$typical_count" $((typical_count - floor_count)) "$own"
    fi ;;
*) echo "usage: footprint.sh host TARNEL FLOOR STANDIN | mips TOP ROW" >&2; exit 2 ;;
esac
[ "$failures" -eq 0 ]
