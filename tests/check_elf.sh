#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks what the tarnel executable needs and exports.
# usage: check_elf.sh KEY=VALUE..., in any order:
#   READELF=, NM=  the target's tools
#   TARNEL=        the executable
#   TOP=           its source tree: cli/exports.list, the linker's dynamic list,
#                  names the functions it exports
#   SANITIZERS=yes a sanitizer build, which also needs the sanitizers' runtimes
#   SAFECLIB=      system (the default) or standin, the test stand-in of safeclib
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
usage() {
    echo "check_elf.sh: $*" >&2
    echo "usage: check_elf.sh READELF=... NM=... TARNEL=... TOP=... [SANITIZERS=yes] [SAFECLIB=system|standin]" >&2
    exit 2
}
readelf='' nm='' tarnel='' top='' sanitizers=no safeclib=system
for word in "$@"; do
    value=${word#*=}
    case $word in
    READELF=?*) readelf=$value ;;
    NM=?*) nm=$value ;;
    TARNEL=?*) tarnel=$value ;;
    TOP=?*) top=$value ;;
    SANITIZERS=yes | SANITIZERS=no) sanitizers=$value ;;
    SAFECLIB=system | SAFECLIB=standin) safeclib=$value ;;
    *) usage "unknown word '$word'" ;;
    esac
done
if [ -z "$readelf" ] || [ -z "$nm" ] || [ -z "$tarnel" ] || [ -z "$top" ]; then
    usage "READELF=, NM=, TARNEL= and TOP= are needed"
fi
exports=$top/cli/exports.list

needed=$(needed "$readelf" "$tarnel")
echo "NEEDED: $(echo "$needed" | tr '\n' ' ')"
for lib in $needed; do
    case $lib in
    # A library needed by a path of the build machine is not found on the
    # device: every library is needed by its SONAME or, without one, its name.
    */*) fail "needs $lib by a path" ;;
    # The C library, and on some targets its loader (MIPS glibc's holds the
    # stack guard).
    libbrisolt.so | libbrisolt.so.[0-9]* | libc.so | libc.so.* | libc.musl-* | ld.so.1 | ld-linux*.so.*) ;;
    libasan.so.* | libubsan.so.*) [ "$sanitizers" = yes ] || fail "needs $lib" ;;
    # safeclib under its newer name, or an older release's libsafec-<version>.
    libsafec.so | libsafec.so.* | libsafec-[0-9]*.so | libsafec-[0-9]*.so.*)
        [ "$safeclib" = system ] || fail "needs $lib" ;;
    libsafec-standin.so) [ "$safeclib" = standin ] || fail "needs $lib" ;;
    *) fail "needs $lib" ;;
    esac
done
for want in 'libbrisolt\.so' 'libsafec[.-]' 'libc\.'; do
    echo "$needed" | grep -q "^$want" || fail "does not need $want"
done

# The tool's own exports are its functions in the dynamic symbol table:
# exactly those of the export list. Data defined there must be the C library's: copied in by
# the linker (COPY relocations, such as stdout or, under LTO, optarg), or put
# there by the start-up files and the ABI (_IO_stdin_used, MIPS's __RLD_MAP).
defined=$("$readelf" --dyn-syms -W "$tarnel" |
    awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $5 != "LOCAL" && $4 != "SECTION" {
        name = $8; sub(/@.*/, "", name); print $4, name }')
exported=$(echo "$defined" | awk '$1 == "FUNC" { print $2 }' | sort | tr '\n' ' ')
echo "exports: $exported"
# musl's crti.o defines _init and _fini as global functions of default
# visibility, and on MIPS the linker puts them in the dynamic symbol table:
# any musl build exports them, a firmware SDK's too. They are the C library's.
case $("$readelf" -lW "$tarnel") in
*"interpreter: /lib/ld-musl-"*)
    exported=$(for symbol in $exported; do
        case $symbol in _init | _fini) ;; *) printf '%s ' "$symbol" ;; esac
    done)
    echo "exports but musl's _init and _fini: $exported" ;;
esac
listed=$(sed -n 's/^[[:space:]]*\([A-Za-z_][A-Za-z0-9_]*\);$/\1/p' "$exports" | sort | tr '\n' ' ')
[ -n "$listed" ] || fail "no function named in $exports"
[ "$exported" = "$listed" ] || fail "exports '$exported', not those of $exports: '$listed'"
# The list and the functions that the source gives default visibility name the
# same: on MIPS every default-visible function of an executable is exported,
# elsewhere only the listed ones, so a name left out of the list is lost only
# off MIPS, and a function marked but not listed is exported only on MIPS.
marked=$(cat "$top"/cli/*.cpp "$top"/entry/*.cpp |
    sed -n 's/.*\[\[gnu::visibility("default")\]\][^(]*[^A-Za-z0-9_(]\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' |
    sort | tr '\n' ' ')
[ "$marked" = "$listed" ] ||
    fail "the source gives default visibility to '$marked', not to those of $exports: '$listed'"
copied=$("$readelf" -rW "$tarnel" | awk '$3 ~ /_COPY$/ { sub(/@.*/, "", $5); print $5 }')
for symbol in $(echo "$defined" | awk '$1 != "FUNC" { print $2 }'); do
    case $symbol in
    _IO_stdin_used | __RLD_MAP) ;;
    *) echo "$copied" | grep -qx "$symbol" || fail "exports the data $symbol" ;;
    esac
done
echo "library data copied in: $(echo "$copied" | tr '\n' ' ')"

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
        /* | \$ORIGIN*) ;;
        *) fail "search path '$path' has the relative entry '$entry'" ;;
        esac
    done
done

[ "$failures" -eq 0 ] || exit 1
echo "ELF checks passed"
