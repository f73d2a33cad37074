#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds Buildroot's recipe as its tree does, against the stub files in
# buildroot/, from a copy of the checkout's files (edits
# included, and the case's own), and checks what it built; the case ends as
# expected, saying TEXT.
# usage: check_recipe.sh SOURCE STAGED WORK ok|error TEXT KEY=VALUE...
#   STAGED      what stage.sh made
#   TREE        buildroot
#   CONFIG      the tree's configuration, a .config beside its stubs
#   CHOICES     the PIE, stack protector and _FORTIFY_SOURCE words that
#               tarnel's sources must be compiled with, and no others
#   STAGING     the kind of firmware that stage.sh made
#   BRISOLT     the name by which tarnel must need libbrisolt
#   EDIT        FILE:SED-SCRIPT, applied to the copy's FILE (repeatable)
#   NATIVE=1    the tree's CMake configures for this machine's own system
#   FIRMWARE    before|after: a firmware's br2-external tree listed before or
#               after tarnel's, whose external.mk holds FIRMWARE_MK
#   BR2         a line added to Buildroot's configuration (repeatable)
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/checks.sh
. "$here/../checks.sh"
source=$1 staged=$2 work=$3 want=$4 text=$5
shift 5
tree='' config='' choices='' staging='' brisolt='' native='' firmware='' firmware_mk='' br2=''
rm -rf "$work"
mkdir -p "$work"
edits=$work/edits
: >"$edits"
for argument in "$@"; do
    case $argument in
    TREE=*) tree=${argument#*=} ;;
    CONFIG=*) config=${argument#*=} ;;
    CHOICES=*) choices=${argument#*=} ;;
    STAGING=*) staging=${argument#*=} ;;
    BRISOLT=*) brisolt=${argument#*=} ;;
    EDIT=*) printf '%s\n' "${argument#*=}" >>"$edits" ;;
    NATIVE=*) native=${argument#*=} ;;
    FIRMWARE=*) firmware=${argument#*=} ;;
    FIRMWARE_MK=*) firmware_mk=${argument#*=} ;;
    BR2=*) br2="$br2${argument#*=}
" ;;
    *) echo "check_recipe.sh: unknown argument '$argument'" >&2; exit 2 ;;
    esac
done
root=$staged/$staging
log=$work/build.log
export TARNEL_COMPILER_LOG="$work/compiler.log"

# The checkout's files as git knows them, with the case's edits, committed in
# a repository of their own: a USE_SOURCE_DIR build must leave it clean.
git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    { echo "check_recipe.sh: $source is not a git checkout, whose files the cases copy" >&2; exit 2; }
src=$work/tarnel
mkdir -p "$src"
(cd "$source" && git ls-files --cached --others --exclude-standard | while IFS= read -r file; do
    [ ! -e "$file" ] || echo "$file"
done | tar -cf - -T -) | tar -xf - -C "$src"
while IFS= read -r edit; do
    sed -i -e "${edit#*:}" "$src/${edit%%:*}" || { echo "check_recipe.sh: the edit '$edit' failed" >&2; exit 2; }
done <"$edits"
git -C "$src" init -q && git -C "$src" add -A &&
    git -C "$src" -c user.name=recipes -c user.email=recipes@localhost commit -qm copy

externals=$src/packaging/buildroot
if [ -n "$firmware" ]; then
    mkdir -p "$work/firmware"
    printf '%s\n' 'name: FIRMWARE' 'desc: a firmware' >"$work/firmware/external.desc"
    printf '%s\n' "$firmware_mk" >"$work/firmware/external.mk"
    if [ "$firmware" = before ]; then externals="$work/firmware $externals"; else externals="$externals $work/firmware"; fi
fi
buildroot() {
    { cat "$here/buildroot/$config.config"; printf '%s' "$br2"; } >"$work/buildroot.config"
    make -f "$here/buildroot/Makefile" --no-print-directory BR2_CONFIG="$work/buildroot.config" \
        BR2_EXTERNAL="$externals" STAGING_DIR="$root/staging" PACKAGES_DIR="$root/packages" \
        TARGET_DIR="$work/target" HOST_DIR="$work/host" BUILD_DIR="$work/build" TOOLCHAIN_DIR="$staged/toolchain" \
        TARNEL_OVERRIDE_SRCDIR="$src" ${native:+NATIVE=1} "$@"
}
value() { "$tree" -s --eval 'val.%: ; @:$(info $($*))' "val.$1"; }

# covers WHAT TARNEL PACKAGE...: every library that TARNEL needs, but the C
# library's, is a file that one of the packages ships.
covers() {
    what=$1 binary=$2
    shift 2
    for lib in $(needed readelf "$binary"); do
        case $lib in libc.so* | ld-linux*) continue ;; esac
        found=
        for package in "$@"; do
            [ -z "$(find "$root/packages/$package" -name "$lib" 2>/dev/null)" ] || found=$package
        done
        [ -n "$found" ] || fail "$what ($*) ship no $lib, which tarnel needs"
    done
}
# choices: of the words read, those that choose PIE, a stack protector or
# _FORTIFY_SOURCE, sorted, on one line.
choices() {
    tr ' ' '\n' | grep -E '^-f(no-)?(PIE|PIC|pie|pic)$|stack-protector|_FORTIFY_SOURCE' | sort -u | tr '\n' ' ' |
        sed 's/ $//'
}

check() {
    case $tree in
    buildroot)
        # A checkout's own build folder, which a local tree's copy leaves out.
        mkdir -p "$src/build/plain" && : >"$src/build/plain/CMakeCache.txt"
        buildroot tarnel >"$log" 2>&1 || { fail "the build failed"; return; }
        [ ! -e "$work/build/tarnel-custom/build" ] || fail "the checkout's build/ came into the build"
        tarnel=$work/target/usr/sbin/tarnel
        ;;
    esac
    [ -f "$tarnel" ] || { fail "no tarnel installed"; return; }
    sh "$here/../check_elf.sh" readelf nm "$tarnel" "$src/cli/exports.list" >"$work/elf.log" 2>&1 ||
        { fail "the ELF check"; grep FAIL "$work/elf.log"; }
    safec=$(readelf -d "$root/staging/usr/lib/$(cd "$root/staging/usr/lib" && ls libsafec*.so)" |
        sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    got=$(needed readelf "$tarnel" | tr '\n' ' ') want=$(printf '%s\n' "$brisolt" "$safec" libc.so.6 | sort | tr '\n' ' ')
    if [ "$got" = "$want" ]; then echo "needs $got"; else fail "needs $got, not $want"; fi
    files=$(installed "$(dirname "$(dirname "$(dirname "$tarnel")")")")
    [ "$files" = "$tarnel_install" ] || fail "the install holds $files"

    # The tree's hardening reaches the binary unchanged, and tarnel adds none:
    # its own sources compile with the tree's choices alone.
    compiled=$(grep -E ' -c [^ ]*/(cli|entry)/[^ ]*$' "$TARNEL_COMPILER_LOG" | choices)
    [ "$compiled" = "$choices" ] || fail "compiles with '$compiled', not the tree's choices alone: '$choices'"
    readelf -d "$tarnel" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "the tree's -z now was lost"
    readelf -lW "$tarnel" | grep -q GNU_RELRO || fail "the tree's -z relro was lost"
    case $choices in
    *stack-protector*) nm -D --undefined-only "$tarnel" | grep -q __stack_chk_fail ||
        fail "the tree's stack protector was lost" ;;
    esac
    case " $choices " in
    *" -fPIE "* | *" -fPIC "*) readelf -h "$tarnel" | grep -q 'Type:[[:space:]]*DYN' ||
        fail "not position-independent, which the tree chose" ;;
    *) readelf -h "$tarnel" | grep -q 'Type:[[:space:]]*EXEC' ||
        fail "position-independent, which the tree did not choose" ;;
    esac
    # Nothing of the build machine's: every header and library is the tree's.
    host=$(tr ' ' '\n' <"$TARNEL_COMPILER_LOG" | grep -E '^(-I|-L)?/(usr|lib|lib64)/.*(include|lib|\.so[.0-9]*|\.a)$' |
        sort -u | tr '\n' ' ')
    [ -z "$host" ] || fail "the build reads the build machine's $host"

    status=0
    out=$(LD_LIBRARY_PATH=$root/staging/usr/lib "$tarnel" -O DEL -I br0 2>&1) || status=$?
    case "$status $out" in
    "0 libbrisolt stand-in: delete lan \"br0\""*) echo "a request reaches the staged library" ;;
    *) fail "a request through the staged libraries gave $status: $out" ;;
    esac

    # shellcheck disable=SC2046
    covers TARNEL_DEPENDENCIES "$tarnel" $(value TARNEL_DEPENDENCIES)
    # shellcheck disable=SC2046
    covers "Config.in's selects" "$tarnel" $(sed -n 's/^[[:space:]]*select BR2_PACKAGE_\([A-Z0-9_]*\).*/\1/p' \
        "$src/packaging/buildroot/package/tarnel/Config.in" | tr 'A-Z_' 'a-z-')
}

output=$(check 2>&1)
got=ok
[ "$(echo "$output" | grep -c '^FAIL')" -eq 0 ] || got=error
said="$output
$(cat "$log" 2>/dev/null)"
echo "$output"
if [ "$got" != "$want" ]; then
    echo "FAIL: the case ended $got, not $want"
    tail -n 30 "$log" 2>/dev/null
    exit 1
fi
if ! echo "$said" | tr '\n' ' ' | tr -s ' ' | grep -qF -- "$text"; then
    echo "FAIL: the case did not say: $text"
    tail -n 30 "$log" 2>/dev/null
    exit 1
fi
echo "the case ended $got, saying: $text"
