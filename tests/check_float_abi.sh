#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that MIPS objects are for the device's ABI: 32-bit big-endian MIPS,
# o32, no CPU beyond MIPS32r2, soft-float, and no FPU instruction.
# usage: check_float_abi.sh READELF OBJDUMP FILE...
#   READELF, OBJDUMP: the MIPS binutils' (mips-linux-gnu-readelf, -objdump)
#   FILE: an object, archive, shared library or executable; each member of
#         an archive is checked as an object of its own
# For each ELF object, readelf must show:
#   - the header: ELF32, big endian, MIPS, o32, an ISA up to MIPS32r2;
#   - .MIPS.abiflags with "FP ABI: Soft float" and a CPR1 (FPU register)
#     size of 0;
#   - Tag_GNU_MIPS_ABI_FP "Soft float", where the object has that attribute.
# Its disassembly must name no FPU instruction (lwc1, mtc1, cfc1, bc1t,
# add.d, cvt.s.w, c.eq.d, ...) and no FPU register ($f0..$f31, $fcc0..7).
# Prints a FAIL line for each broken rule, and exits 1 after any.
set -u
[ $# -ge 3 ] || { echo "usage: check_float_abi.sh READELF OBJDUMP FILE..." >&2; exit 2; }
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
readelf=$1 objdump=$2
shift 2
objects=0

for file in "$@"; do
    if [ ! -f "$file" ]; then
        fail "$file: no such file"
        continue
    fi
    # An archive without members (musl's libm.a, libpthread.a, ...) holds
    # nothing to check.
    if [ "$(wc -c <"$file")" -eq 8 ] && [ "$(head -c 7 "$file")" = '!<arch>' ]; then
        echo "$file: an empty archive"
        continue
    fi
    # The header and the MIPS attributes, one judgement for each object.
    report=$(LC_ALL=C "$readelf" -h -A "$file" 2>&1 | awk -v file="$file" '
        function value(line) { sub(/^[^:]*:[ \t]*/, "", line); return line }
        function flush() {
            if (class == "" && fpabi == "" && tag == "") return
            objects++
            why = ""
            if (class != "ELF32") why = why "; class " class
            if (data !~ /big endian/) why = why "; data " data
            if (machine != "MIPS R3000") why = why "; machine " machine
            if (flags !~ /, o32(,|$)/) why = why "; not o32 (flags " flags ")"
            if (flags ~ /, (mips3|mips4|mips5|mips32r[3-6]|mips64[^,]*)(,|$)/)
                why = why "; an ISA beyond MIPS32r2 (flags " flags ")"
            if (fpabi == "") why = why "; no .MIPS.abiflags"
            else if (fpabi != "Soft float") why = why "; FP ABI: " fpabi
            if (cpr1 != "" && cpr1 != "0") why = why "; CPR1 size " cpr1
            if (tag != "" && tag != "Soft float") why = why "; Tag_GNU_MIPS_ABI_FP: " tag
            if (why != "") { print "FAIL: " name ": " substr(why, 3); bad++ }
            class = data = machine = flags = fpabi = cpr1 = tag = ""
        }
        BEGIN { name = file }
        /^File: / { flush(); name = substr($0, 7); next }
        /^ *Class:/ { class = value($0) }
        /^ *Data:/ { data = value($0) }
        /^ *Machine:/ { machine = value($0) }
        /^ *Flags:/ { flags = value($0) }
        /^FP ABI:/ { fpabi = value($0) }
        /^CPR1 size:/ { cpr1 = value($0) }
        /^ *Tag_GNU_MIPS_ABI_FP:/ { tag = value($0) }
        /readelf: Error/ { print "FAIL: " name ": " $0; bad++ }
        END { flush(); print "objects " objects + 0 " " bad + 0 }')
    count=$(echo "$report" | sed -n 's/^objects //p')
    echo "$report" | grep '^FAIL: '
    n=${count% *} bad=${count#* }
    [ "${n:-0}" -ne 0 ] || fail "$file: readelf found no ELF object in it"
    objects=$((objects + ${n:-0}))
    failures=$((failures + ${bad:-0}))

    # The code: any FPU instruction or register, with up to 3 of its lines
    # for each object.
    report=$(LC_ALL=C "$objdump" -d --no-show-raw-insn "$file" 2>&1 | awk -v file="$file" '
        function flush() {
            if (hits > 0) {
                print "FAIL: " name ": " hits " FPU instructions, as" shown
                bad++
            }
            hits = 0; shown = ""
        }
        BEGIN { name = file; FS = "\t" }
        /^In archive / { archive = substr($0, 12); sub(/:$/, "", archive); next }
        / file format / {
            flush()
            name = $0; sub(/:[ \t]+file format .*/, "", name)
            if (archive != "") name = archive "(" name ")"
            next
        }
        /^[0-9a-f]+ <.*>:$/ { function_name = $0; sub(/^[0-9a-f]+ /, "", function_name); next }
        /^ *[0-9a-f]+:\t/ {
            mnemonic = $2; operands = $3
            # Every FPU instruction has operands; data that objdump prints
            # as text (MIPS16 constant pools, jump tables) has none.
            if (operands != "" &&
                (mnemonic ~ /^(l|s)(w|d|wx|dx|ux)c1$/ || mnemonic ~ /^(m[ft]h?c1|[cm][ft]c1|ctc1|cfc1)$/ ||
                 mnemonic ~ /^bc1/ || mnemonic ~ /^c\./ || mnemonic ~ /\.(s|d|ps|w|l)$/ ||
                 mnemonic ~ /^(cvt|trunc|round|floor|ceil)\./ || operands ~ /\$f([0-9]|cc)/)) {
                hits++
                if (hits <= 3) shown = shown "\n    " function_name " " $0
            }
        }
        END { flush(); print "bad " bad + 0 }')
    echo "$report" | grep -v '^bad '
    bad=$(echo "$report" | sed -n 's/^bad //p')
    failures=$((failures + ${bad:-0}))
done

echo "float ABI: $objects ELF objects in $# files checked, $failures failures"
[ "$failures" -eq 0 ]
