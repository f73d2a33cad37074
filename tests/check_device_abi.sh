#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks a build for the device's ABI.
# usage: check_device_abi.sh loader READELF TARNEL
#          tarnel loaded by musl's soft-float loader, with libc.so and no C++
#          runtime among what it needs
#        check_device_abi.sh float CC READELF OBJDUMP BUILD
#          every ELF file built in BUILD, and every object and archive of the
#          toolchain's that goes into one, o32 soft-float without one FPU
#          instruction (check_float_abi.sh)
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
case ${1-} in
loader)
    readelf=$2 tarnel=$3
    interpreter=$("$readelf" -lW "$tarnel" | sed -n 's/.*interpreter: \(.*\)\]/\1/p')
    echo "interpreter: $interpreter"
    [ "$interpreter" = /lib/ld-musl-mips-sf.so.1 ] ||
        fail "tarnel's interpreter is '$interpreter', not /lib/ld-musl-mips-sf.so.1"
    needed=$(needed "$readelf" "$tarnel")
    echo "NEEDED: $(echo "$needed" | tr '\n' ' ')"
    echo "$needed" | grep -qx libc.so || fail "tarnel does not need musl's libc.so"
    for lib in $needed; do
        case $lib in libstdc++* | libgcc_s* | libatomic*) fail "tarnel needs $lib" ;; esac
    done ;;
float)
    cc=$2 readelf=$3 objdump=$4 build=$5 nl='
'
    # The files, one a line: a path may hold a blank.
    built=$(find "$build" -type f \( -name '*.o' -o -name '*.a' -o -name '*.so' -o -perm -u+x \) \
        ! -path '*/CMakeFiles/CMakeTmp/*' -exec sh -c 'head -c 4 "$1" | grep -q ELF' sh {} \; -print)
    runtime=
    for file in libgcc.a libgcc_eh.a libgcc_s.so.1 libc.so libstdc++.so.6 crt1.o Scrt1.o crti.o crtn.o \
        crtbegin.o crtend.o crtbeginS.o crtendS.o; do
        runtime="$runtime$nl$("$cc" -print-file-name=$file)"
    done
    set -f
    IFS=$nl
    # shellcheck disable=SC2086 # the lists are of lines
    sh "$(dirname "$0")/check_float_abi.sh" "$readelf" "$objdump" $built $runtime || failures=1
    unset IFS
    set +f ;;
*) echo "usage: check_device_abi.sh loader READELF TARNEL | float CC READELF OBJDUMP BUILD" >&2; exit 2 ;;
esac
[ "$failures" -eq 0 ]
