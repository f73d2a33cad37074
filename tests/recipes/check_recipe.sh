#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds one recipe of packaging/ as its tree does, against the stub include
# files beside this script, from a copy of the checkout's files (edits
# included, and the case's own), and checks what it built; the case ends as
# expected, saying TEXT.
# usage: check_recipe.sh SOURCE STAGED WORK ok|error TEXT KEY=VALUE...
#   STAGED      what stage.sh made
#   TREE        openwrt (the Buildroot cases are in buildroot/)
#   CONFIG      the tree's configuration, a .config beside its stubs
#   CHOICES     the PIE, stack protector and _FORTIFY_SOURCE words that
#               tarnel's sources must be compiled with, and no others
#   STAGING     the kind of firmware that stage.sh made
#   BRISOLT     the name by which tarnel must need libbrisolt
#   EDIT        FILE:SED-SCRIPT, applied to the copy's FILE (repeatable)
#   NATIVE=1    the tree's CMake configures for this machine's own system
#   SHIPS       the files of OpenWrt's package, sorted (./usr/sbin/tarnel)
#   MODE        download: OpenWrt's fetch of the release only
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/checks.sh
. "$here/../checks.sh"
source=$1 staged=$2 work=$3 want=$4 text=$5
shift 5
tree='' config='' choices='' staging='' brisolt='' native='' mode=build ships=./usr/sbin/tarnel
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
    MODE=*) mode=${argument#*=} ;;
    SHIPS=*) ships=${argument#*=} ;;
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

openwrt() {
    make -C "$src/packaging/openwrt/tarnel" --no-print-directory TOPDIR="$here/openwrt" \
        OPENWRT_CONFIG="$here/openwrt/$config.config" STAGING_DIR="$root/staging" PACKAGES_DIR="$root/packages" \
        TOOLCHAIN_DIR="$staged/toolchain" BUILD_DIR="$work/build_dir" BIN_DIR="$work/bin" DL_DIR="$work/dl" \
        USE_SOURCE_DIR="$src" ${native:+NATIVE=1} "$@"
}
value() { "$tree" -s --eval 'val.%: ; @:$(info $($*))' "val.$1"; }

# choices: of the words read, those that choose PIE, a stack protector or
# _FORTIFY_SOURCE, sorted, on one line.
choices() {
    tr ' ' '\n' | grep -E '^-f(no-)?(PIE|PIC|pie|pic)$|stack-protector|_FORTIFY_SOURCE' | sort -u | tr '\n' ' ' |
        sed 's/ $//'
}

check() {
    case $tree in
    openwrt)
        if [ "$mode" = download ]; then
            version=$(sed -n 's/^project(tarnel VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
            # The tag a release makes (README, Releases).
            git -C "$src" tag "$version"
            openwrt download GIT_MIRROR="$src" >"$log" 2>&1 || { fail "the download failed"; return; }
            echo "fetched tag $version: $(ls "$work/dl"/*.tar.xz)"
            return
        fi
        openwrt compile >"$log" 2>&1 || { fail "the build failed"; return; }
        build=$work/build_dir/tarnel-$(value PKG_VERSION)
        tarnel=$src/ipkg-install/usr/sbin/tarnel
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

    if [ "$tree" = openwrt ]; then
        files=$(for package in "$work"/bin/tarnel_*; do tar -tzf "$package"; done | grep -v '/$' | sort |
            tr '\n' ' ' | sed 's/ $//')
        [ "$files" = "$ships" ] || fail "the package holds $files, not $ships"
        left=$(git -C "$src" status --porcelain --untracked-files=all | sed -n 's/^?? //p' | head -n 5 | tr '\n' ' ')
        [ -z "$left" ] || fail "the build leaves files in the checkout that git does not ignore, such as $left"
        [ -L "$build" ] || fail "the build folder is not the checkout"
    fi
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
