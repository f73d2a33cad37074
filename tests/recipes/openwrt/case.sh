#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds tarnel's OpenWrt recipe through OpenWrt's own files, in a tree of its
# own beside the one tree.sh made (whose build files, host tools, toolchain
# and staged libraries it shares), from a copy of the checkout's files (edits
# included, and the case's own), which the tree's package/tarnel links to as
# a feed links to a checkout; then checks what the tree built. The case ends
# as expected, saying TEXT.
# usage: case.sh SOURCE TREE WORK ok|error TEXT KEY=VALUE...
#   TREE       what tree.sh made
#   CONFIG     a line added to the tree's .config (repeatable)
#   CHOICES    the PIE, stack protector and _FORTIFY_SOURCE words that
#              tarnel's sources must be compiled with, and no others
#   BRISOLT    the name by which tarnel must need libbrisolt
#   EDIT       FILE:SED-SCRIPT, applied to the copy's FILE (repeatable); an
#              edit of the test image's libbrisolt (LIBBRISOLT:SED-SCRIPT)
#              makes the case build that package again, so edited, and so
#              does an edit of packaging/openwrt/libsafec/
#   SHIPS      the files of the package, sorted (./usr/sbin/tarnel)
#   DEPENDS, CATEGORY   the package's, as the tree reads them
#   MODE       build (USE_SOURCE_DIR=the copy), download (the release from
#              a local git repository, then check FIXUP=1), or prepare (the
#              release's download and unpacking only)
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/checks.sh
. "$here/../../checks.sh"
source=$1 tree=$2 work=$3 want=$4 text=$5
shift 5
choices='' brisolt='' mode=build ships=./usr/sbin/tarnel depends='' category='' config=''
rm -rf "$work"
mkdir -p "$work"
edits=$work/edits
: >"$edits"
for argument in "$@"; do
    case $argument in
    CONFIG=*) config="$config${argument#*=}
" ;;
    CHOICES=*) choices=${argument#*=} ;;
    BRISOLT=*) brisolt=${argument#*=} ;;
    EDIT=*) printf '%s\n' "${argument#*=}" >>"$edits" ;;
    MODE=*) mode=${argument#*=} ;;
    SHIPS=*) ships=${argument#*=} ;;
    DEPENDS=*) depends=${argument#*=} ;;
    CATEGORY=*) category=${argument#*=} ;;
    *) echo "case.sh: unknown argument '$argument'" >&2; exit 2 ;;
    esac
done
[ -d "$tree/top/staging_dir" ] || { echo "case.sh: $tree holds no tree: tree.sh did not finish" >&2; exit 2; }
log=$work/build.log
export TARNEL_COMPILER_LOG="$work/compiler.log"
recipe=packaging/openwrt/tarnel

# The checkout's files as git knows them, with the case's edits, committed in
# a repository of their own: a USE_SOURCE_DIR build must leave it clean.
git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    { echo "case.sh: $source is not a git checkout, whose files the cases copy" >&2; exit 2; }
src=$work/tarnel
mkdir -p "$src" "$work/libbrisolt"
(cd "$source" && git ls-files --cached --others --exclude-standard | while IFS= read -r file; do
    [ ! -e "$file" ] || echo "$file"
done | tar -cf - -T -) | tar -xf - -C "$src"
cp -R "$here/libbrisolt/." "$work/libbrisolt/"
rebuild=''
while IFS= read -r edit; do
    file=$src/${edit%%:*}
    case ${edit%%:*} in
    LIBBRISOLT) file=$work/libbrisolt/Makefile rebuild="$rebuild libbrisolt" ;;
    packaging/openwrt/libsafec/*) rebuild="$rebuild libsafec" ;;
    esac
    sed -i -e "${edit#*:}" "$file" || { echo "case.sh: the edit '$edit' failed" >&2; exit 2; }
done <"$edits"
git -C "$src" init -q && git -C "$src" add -A &&
    git -C "$src" -c user.name=recipes -c user.email=recipes@localhost commit -qm copy

# The case's tree: OpenWrt's files, host tools and toolchain shared, staging
# copied (the case's build adds to it), its own .config, tmp/, dl/ and bin/.
top=$work/top
mkdir -p "$top/staging_dir" "$top/tmp" "$top/package"
for part in rules.mk include scripts tools; do ln -s "$tree/top/$part" "$top/$part"; done
for part in "$tree"/top/staging_dir/*; do
    case $part in
    */target-*) cp -a "$part" "$top/staging_dir/" ;;
    *) ln -s "$part" "$top/staging_dir/" ;;
    esac
done
cp -a "$tree/top/bin" "$tree/top/dl" "$top/"
{ cat "$tree/top/.config"; printf '%s' "$config"; } >"$top/.config"
ln -s "$src/$recipe" "$top/package/tarnel"
openwrt() { sh "$here/make.sh" "$top" "$@"; }

# A firmware's test image, from the packages the tree packed: the C library
# as the toolchain has it, and each package's files.
image() {
    root=$work/image
    mkdir -p "$root/lib"
    cp -P "$top/staging_dir/toolchain-mips_24kc_gcc-12.2.0_musl/lib/ld-musl-mips-sf.so.1" \
        "$top/staging_dir/toolchain-mips_24kc_gcc-12.2.0_musl/lib/libc.so" "$root/lib/"
    for package in "$top"/bin/targets/ath79/generic/packages/*.ipk; do
        tar -xzOf "$package" ./data.tar.gz | tar -xzf - -C "$root"
    done
}

check() {
    case $mode in
    download)
        # The firmware's copy of tarnel's repository: a clone of this
        # checkout, at the URL the recipe names.
        git clone -q --bare "$source" "$work/site.git"
        git config --file "$work/gitconfig" url."$work/site.git".insteadOf "$(value PKG_SOURCE_URL)"
        export GIT_CONFIG_GLOBAL="$work/gitconfig"
        openwrt package/tarnel download >"$log" 2>&1 || { fail "the download failed"; return; }
        echo "fetched $(cd "$top/dl" && ls tarnel-*)"
        openwrt package/tarnel check FIXUP=1 >>"$log" 2>&1 || { fail "check FIXUP=1 failed"; return; }
        hash=$(sed -n 's/^PKG_MIRROR_HASH:=//p' "$src/$recipe/Makefile")
        [ "$hash" = "$(sha256sum "$top"/dl/tarnel-* | cut -d' ' -f1)" ] ||
            fail "check FIXUP=1 left PKG_MIRROR_HASH '$hash', not the archive's hash"
        changed=$(git -C "$source" diff --no-index -- "$source/$recipe/Makefile" "$src/$recipe/Makefile" |
            grep '^[-+][^-+]' | head -n 4 | tr '\n' ' ')
        [ -z "$changed" ] || fail "after check FIXUP=1 the recipe differs from the checkout's: $changed"
        # The recipe's comment says where FIXUP writes the hash.
        above=$(awk '/^#/ { sub(/^# ?/, ""); block = block " " $0; next } /^PKG_SOURCE_URL:=/ { print block } { block = "" }' \
            "$src/$recipe/Makefile")
        case $above in
        *"writes the archive's hash on the line after PKG_SOURCE_URL"*) echo "the hash is on the line the comment names" ;;
        *) fail "the comment above PKG_SOURCE_URL does not say that FIXUP writes the hash after it: $above" ;;
        esac
        return
        ;;
    prepare)
        openwrt package/tarnel prepare >"$log" 2>&1 || { fail "the release did not download and unpack"; return; }
        return
        ;;
    esac
    # The package's fields as the tree's BuildPackage left them, from which
    # its metadata and menu are made.
    got=$(value DEPENDS)
    [ "$got" = "$depends" ] || fail "the package depends on '$got', not '$depends'"
    got=$(value CATEGORY)
    [ "$got" = "$category" ] || fail "the package's category is '$got', not '$category'"
    # A case that changes a library's recipe builds that package again.
    for package in $(echo "$rebuild" | tr ' ' '\n' | sort -u); do
        rm -rf "$top/package/$package"
        case $package in
        libbrisolt) cp -R "$work/libbrisolt" "$top/package/libbrisolt" ;;
        libsafec) cp -R "$src/packaging/openwrt/libsafec" "$top/package/libsafec" ;;
        esac
        sh "$here/library.sh" "$top" "$package" "$source" "$work" >"$work/$package.log" 2>&1 ||
            { cp "$work/$package.log" "$log"; fail "the firmware's $package did not build"; return; }
    done
    openwrt package/tarnel compile USE_SOURCE_DIR="$src" >"$log" 2>&1 || { fail "the build failed"; return; }
    build=$top/build_dir/target-mips_24kc_musl/tarnel$(version=$(value PKG_VERSION) && echo "${version:+-$version}")
    tarnel=$src/ipkg-install/usr/sbin/tarnel
    [ -f "$tarnel" ] || { fail "no tarnel installed"; return; }
    tools=$top/staging_dir/toolchain-mips_24kc_gcc-12.2.0_musl/bin/mips-openwrt-linux-musl
    sh "$here/../../check_elf.sh" READELF="$tools-readelf" NM="$tools-nm" TARNEL="$tarnel" \
        TOP="$src" >"$work/elf.log" 2>&1 ||
        { fail "the ELF check"; grep FAIL "$work/elf.log"; }
    got=$(needed "$tools-readelf" "$tarnel" | tr '\n' ' ') want_needed=$(printf '%s\n' "$brisolt" libsafec.so.3 libc.so |
        sort | tr '\n' ' ')
    if [ "$got" = "$want_needed" ]; then echo "needs $got"; else fail "needs $got, not $want_needed"; fi
    files=$(installed "$src/ipkg-install")
    [ "$files" = "$tarnel_install" ] || fail "the install holds $files"

    # The tree's hardening reaches the binary unchanged, and tarnel adds none:
    # its own sources compile with the tree's choices alone.
    compiled=$(grep -E ' -c [^ ]*/(cli|entry)/[^ ]*$' "$TARNEL_COMPILER_LOG" | tr ' ' '\n' |
        grep -E '^-f(no-)?(PIE|PIC|pie|pic)$|stack-protector|_FORTIFY_SOURCE' | sort -u | tr '\n' ' ' | sed 's/ $//')
    [ "$compiled" = "$choices" ] || fail "compiles with '$compiled', not the tree's choices alone: '$choices'"
    "$tools-readelf" -d "$tarnel" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "the tree's -z now was lost"
    "$tools-readelf" -lW "$tarnel" | grep -q GNU_RELRO || fail "the tree's -z relro was lost"
    case $choices in
    *stack-protector*) "$tools-nm" -D --undefined-only "$tarnel" | grep -q __stack_chk_fail ||
        fail "the tree's stack protector was lost" ;;
    esac
    case " $choices " in
    *" -fpic "* | *" -fPIC "*) "$tools-readelf" -h "$tarnel" | grep -q 'Type:[[:space:]]*DYN' ||
        fail "not position-independent, which the tree chose" ;;
    *) "$tools-readelf" -h "$tarnel" | grep -q 'Type:[[:space:]]*EXEC' ||
        fail "position-independent, which the tree did not choose" ;;
    esac
    # MIPS16, where the tree builds with it: tarnel's sources compile so, and
    # the binary holds MIPS16 code.
    case $config in
    *CONFIG_USE_MIPS16=y*)
        grep -E ' -c [^ ]*/cli/[^ ]*$' "$TARNEL_COMPILER_LOG" | grep -v -- '-mips16 -minterlink-mips16' | head -n 1 |
            grep . && fail "a source of tarnel compiled without -mips16 -minterlink-mips16"
        "$tools-readelf" -h "$tarnel" | grep -q 'Flags:.*mips16' || fail "no MIPS16 code in tarnel" ;;
    esac
    # Nothing of the build machine's: every header and library is the tree's.
    host=$(tr ' ' '\n' <"$TARNEL_COMPILER_LOG" | grep -E '^(-I|-L)?/(usr|lib|lib64)/.*(include|lib|\.so[.0-9]*|\.a)$' |
        sort -u | tr '\n' ' ')
    [ -z "$host" ] || fail "the build reads the build machine's $host"

    # The package, as the firmware installs it: its files and their modes.
    package=$(ls "$top"/bin/targets/ath79/generic/packages/tarnel_*.ipk 2>/dev/null)
    [ -n "$package" ] || { fail "no package packed"; return; }
    echo "packed $(basename "$package")"
    listing=$(tar -xzOf "$package" ./data.tar.gz | tar -tvzf - | grep -v '^d')
    files=$(echo "$listing" | awk '{ print $6 }' | sort | tr '\n' ' ' | sed 's/ $//')
    [ "$files" = "$ships" ] || fail "the package holds $files, not $ships"
    modes=$(echo "$listing" | awk '$6 ~ /^\.\/usr\/s?bin\// && $1 !~ /^l/ && $1 != "-rwxr-xr-x" { print $6 " " $1 }')
    [ -z "$modes" ] || fail "the package's programs are not mode 0755: $modes"

    # tarnel, from the packages, on the device's ABI.
    image
    status=0
    out=$(qemu-mips-static -L "$work/image" "$work/image/usr/sbin/tarnel" -O DEL -I br0 2>&1) || status=$?
    case "$status $out" in
    "0 libbrisolt stand-in: delete lan \"br0\""*) echo "a request reaches the packed library" ;;
    *) fail "a request through the packed libraries gave $status: $out" ;;
    esac

    left=$(git -C "$src" status --porcelain --untracked-files=all | sed -n 's/^?? //p' | head -n 5 | tr '\n' ' ')
    [ -z "$left" ] || fail "the build leaves files in the checkout that git does not ignore, such as $left"
    [ -L "$build" ] || fail "the build folder is not the checkout"
}
# shellcheck disable=SC2016 # make's expression, expanded by make
value() { openwrt package/tarnel -s --no-print-directory --eval 'val.%: ; @:$(info $($*))' "val.$1"; }

output=$(check 2>&1)
got=ok
[ "$(echo "$output" | grep -c '^FAIL')" -eq 0 ] || got=error
said="$output
$(cat "$log" 2>/dev/null)"
if [ "$got" != "$want" ]; then
    echo "$output"
    echo "FAIL: the case ended $got, not $want"
    tail -n 30 "$log" 2>/dev/null
    exit 1
fi
# An error case passes quietly: its words show without the FAIL that marks them.
echo "$output" | sed 's/^FAIL: /expected: /'
if ! echo "$said" | tr '\n' ' ' | tr -s ' ' | grep -qF -- "$text"; then
    echo "FAIL: the case did not say: $text"
    tail -n 30 "$log" 2>/dev/null
    exit 1
fi
echo "the case ended $got, saying: $text"
