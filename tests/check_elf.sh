#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks what the tarnel executable needs and exports.
# usage: check_elf.sh READELF NM TARNEL [hardened|pie] [sanitized] [safeclib-standin]
#   hardened: also check PIE, BIND_NOW and GNU_RELRO; pie: PIE alone
#   sanitized: a sanitizer build, which also needs the sanitizers' runtimes
#   safeclib-standin: linked against the test stand-in of safeclib
set -u
readelf=$1 nm=$2 tarnel=$3
shift 3
hardened='' pie='' sanitized='' safeclib_standin=''
for word in "$@"; do
    case $word in
    hardened) hardened=yes pie=yes ;;
    pie) pie=yes ;;
    sanitized) sanitized=yes ;;
    safeclib-standin) safeclib_standin=yes ;;
    *) echo "check_elf.sh: unknown word '$word'" >&2; exit 2 ;;
    esac
done
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

needed=$("$readelf" -d "$tarnel" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort)
echo "NEEDED: $(echo $needed)"
for lib in $needed; do
    case $lib in
    libbrisolt.so | libc.so | libc.so.* | libc.musl-*) ;;
    libasan.so.* | libubsan.so.*) [ -n "$sanitized" ] || fail "needs $lib" ;;
    libsafec.so | libsafec.so.*) [ -z "$safeclib_standin" ] || fail "needs $lib" ;;
    libsafec-standin.so) [ -n "$safeclib_standin" ] || fail "needs $lib" ;;
    *) fail "needs $lib" ;;
    esac
done
for want in 'libbrisolt\.so$' 'libsafec[.-]' 'libc\.'; do
    echo "$needed" | grep -q "^$want" || fail "does not need $want"
done

# The tool's own exports: every defined dynamic symbol but the C library's data
# that the linker copied into the executable (COPY relocations, such as stdout
# or, under LTO, optarg), which belongs to the library.
copied=$("$readelf" -rW "$tarnel" | awk '$3 ~ /_COPY$/ { sub(/@.*/, "", $5); print $5 }')
echo "copied in: $(echo $copied)"
exported=$("$nm" -D --defined-only "$tarnel" | awk '{ sub(/@.*/, "", $3); print $3 }' |
    grep -vxF "$(printf '%s\n' $copied '')" | sort | tr '\n' ' ')
echo "exports: $exported"
[ "$exported" = "main tarnel_invoke_fapi tarnel_print_usage " ] || fail "exports '$exported'"

imported=$("$nm" -D --undefined-only "$tarnel" | awk '{ print $2 }')
for symbol in _memset_s_chk _strncpy_s_chk fapi_mch_add_entry fapi_mch_update_entry \
    fapi_mch_del_entry; do
    echo "$imported" | grep -qx "$symbol" || fail "does not import $symbol"
done

# It reads no environment, allocates nothing and needs nothing of C++'s runtime.
for symbol in $imported; do
    case $symbol in
    __cxa_finalize*) ;; # the start-up files' weak reference
    getenv* | secure_getenv* | malloc* | calloc* | realloc* | free* | _Zn* | _Zd* | __cxa_* | _Unwind_*)
        fail "imports $symbol" ;;
    esac
done

# An empty or relative entry in RPATH or RUNPATH makes the loader search the
# current directory, or one relative to it, for libraries.
for path in $("$readelf" -d "$tarnel" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p'); do
    case ":$path:" in
    *::*) fail "search path '$path' has an empty entry: the current directory" ;;
    esac
    for entry in $(echo "$path" | tr ':' ' '); do
        case $entry in
        /* | '$ORIGIN'*) ;;
        *) fail "search path '$path' has the relative entry '$entry'" ;;
        esac
    done
done

if [ -n "$pie" ]; then
    "$readelf" -h "$tarnel" | grep -q 'Type:[[:space:]]*DYN' || fail "not position-independent"
    "$readelf" -d "$tarnel" | grep -q 'FLAGS_1.*PIE' || fail "no PIE flag"
    echo "hardening: PIE checked"
fi
if [ -n "$hardened" ]; then
    "$readelf" -d "$tarnel" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || fail "no BIND_NOW"
    "$readelf" -lW "$tarnel" | grep -q GNU_RELRO || fail "no GNU_RELRO"
    echo "hardening: BIND_NOW, GNU_RELRO checked"
fi

[ "$failures" -eq 0 ] || exit 1
echo "ELF checks passed"
