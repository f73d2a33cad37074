#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks a build for the device's ABI.
# usage: check_device_abi.sh loader READELF TARNEL [LIBRARY...]
#          tarnel loaded by musl's soft-float loader, with libc.so and no C++
#          runtime among what it needs, and the safeclib it needs one of the
#          LIBRARY files (those that tarnel links from the target's root), not
#          the stand-in; each LIBRARY one that tarnel needs by its SONAME,
#          itself needing musl's libc.so and neither glibc nor a C++ runtime
#        check_device_abi.sh staged ROOTS PATH...
#          each PATH (a library that tarnel links, the folders of its headers)
#          below one of ROOTS (the target's roots, a CMake list): pkg-config
#          read the target's .pc file, not this machine's
#        check_device_abi.sh float CC READELF OBJDUMP BUILD [LIBRARY...]
#          every ELF file built in BUILD, every object and archive of the
#          toolchain's that goes into one, and each LIBRARY, o32 soft-float
#          without one FPU instruction (check_float_abi.sh)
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
    done
    shift 3
    # The safeclib that tarnel needs is one of those given: the device's, never the stand-in.
    sonames=
    for library in "$@"; do
        sonames="$sonames $(soname "$readelf" "$library")"
    done
    for lib in $needed; do
        case $lib in
        libsafec*)
            case " $sonames " in
            *" $lib "*) ;;
            *) fail "tarnel needs $lib, which is not the device's safeclib (SONAME:${sonames:- none given})" ;;
            esac ;;
        esac
    done
    for library in "$@"; do
        soname=$(soname "$readelf" "$library")
        library_needs=$(needed "$readelf" "$library")
        echo "$library: SONAME ${soname:-none}, NEEDED: $(echo "$library_needs" | tr '\n' ' ')"
        if [ -z "$soname" ] || ! echo "$needed" | grep -qxF "$soname"; then
            fail "$library: tarnel does not need it by its SONAME '$soname'"
        fi
        echo "$library_needs" | grep -qx libc.so || fail "$library does not need musl's libc.so"
        for lib in $library_needs; do
            case $lib in
            libc.so) ;;
            libc.so.* | ld.so.* | ld-linux* | libm.so.* | libpthread.so.* | libdl.so.* | librt.so.*)
                fail "$library needs glibc's $lib" ;;
            libstdc++* | libgcc_s* | libatomic*) fail "$library needs $lib" ;;
            esac
        done
    done ;;
staged)
    roots=$2
    shift 2
    for path in "$@"; do
        below=
        # shellcheck disable=SC2086 # the roots are a list of paths without blanks
        for root in $(echo "$roots" | tr ';' ' '); do
            case $path in "${root%/}"/*) below=$root ;; esac
        done
        echo "$path: ${below:+below $below}"
        [ -n "$below" ] || fail "$path is not below the target's roots ($roots)"
    done ;;
float)
    cc=$2 readelf=$3 objdump=$4 build=$5 nl='
'
    shift 5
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
    sh "$(dirname "$0")/check_float_abi.sh" "$readelf" "$objdump" $built $runtime "$@" || failures=1
    unset IFS
    set +f ;;
*) echo "usage: check_device_abi.sh loader READELF TARNEL [LIBRARY...] | staged ROOTS PATH..." \
    "| float CC READELF OBJDUMP BUILD [LIBRARY...]" >&2
    exit 2 ;;
esac
[ "$failures" -eq 0 ]
