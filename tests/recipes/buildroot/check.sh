#!/bin/sh
# SPDX-License-Identifier: MIT
# One case of tarnel's Buildroot recipes in the real Buildroot tree that
# prepare.sh made (TREE): a copy of the checkout's files (edits included, and
# the case's own) is configured from a defconfig fragment as Buildroot loads
# one, built by the tree, and what the tree made is checked; the case ends as
# expected, saying TEXT.
# usage: check.sh SOURCE TREE WORK ok|error TEXT KEY=VALUE...
#   MODE      build (default): make tarnel in TREE's output folder, shared
#             by the cases, which run one at a time; kconfig: the
#             configuration only, in an output folder of the case's own;
#             image: the whole image, with drop-cxx-runtime.sh as its
#             post-build script; source: make tarnel-source from a local
#             git site (a clone of SOURCE, named where FIRMWARE_MK says
#             @SITE@); savedefconfig; legal-info; check-package:
#             utils/check-package -b over every file of both trees
#   PACKAGE   the package that MODE=source fetches (tarnel)
#   ROUTE     external (default) or package: tarnel copied into the tree's
#             package/ as the README says
#   EDIT      FILE:SED-SCRIPT, applied to the copy's FILE (repeatable)
#   BR2       a line of the defconfig fragment (repeatable)
#   CONFIG    a line the resulting .config must hold (repeatable)
#   ABSENT    a line it must not hold (repeatable)
#   CHOICES   the PIE, stack protector and _FORTIFY_SOURCE words that
#             tarnel's sources must be compiled with, and no others
#   STAGING   what the firmware's libbrisolt stages: plain (the test image's
#             libbrisolt.so), versioned (libbrisolt.so.1 and the link),
#             only-versioned, no-soname (libbrisolt.so.1 without one),
#             two-versions (libbrisolt.so.1 and .so.2), none (nothing)
#   BRISOLT   the name by which tarnel must need libbrisolt
#   FIRMWARE  before|after: a firmware's br2-external tree listed before or
#             after tarnel's, whose external.mk holds FIRMWARE_MK
#   CLEAN=1   TARNEL_OVERRIDE_SRCDIR names a clean clone of the copy
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/checks.sh
. "$here/../../checks.sh"
source=$1 tree=$2 work=$3 want=$4 text=$5
shift 5
mode=build package=tarnel route=external staging=plain brisolt=libbrisolt.so firmware='' firmware_mk='' clean=''
choices='-fPIE -fstack-protector-strong' br2='' config='' absent=''
rm -rf "$work"
mkdir -p "$work"
edits=$work/edits
: >"$edits"
for argument in "$@"; do
    case $argument in
    MODE=*) mode=${argument#*=} ;;
    PACKAGE=*) package=${argument#*=} ;;
    ROUTE=*) route=${argument#*=} ;;
    EDIT=*) printf '%s\n' "${argument#*=}" >>"$edits" ;;
    BR2=*) br2="$br2${argument#*=}
" ;;
    CONFIG=*) config="$config${argument#*=}
" ;;
    ABSENT=*) absent="$absent${argument#*=}
" ;;
    CHOICES=*) choices=${argument#*=} ;;
    STAGING=*) staging=${argument#*=} ;;
    BRISOLT=*) brisolt=${argument#*=} ;;
    FIRMWARE=*) firmware=${argument#*=} ;;
    FIRMWARE_MK=*) firmware_mk=${argument#*=} ;;
    CLEAN=*) clean=${argument#*=} ;;
    *) echo "check.sh: unknown argument '$argument'" >&2; exit 2 ;;
    esac
done
[ -f "$tree/toolchain" ] || { echo "FAIL: no Buildroot tree was prepared in $tree (see prepare.sh's output)"; exit 1; }
toolchain=$(cat "$tree/toolchain")
readelf=$toolchain/bin/mips-linux-musl-readelf nm=$toolchain/bin/mips-linux-musl-nm
log=$work/build.log

# The checkout's files as git knows them, with the case's edits, committed in
# a repository of their own: the build must leave it clean.
src=$work/tarnel
mkdir -p "$src"
(cd "$source" && git ls-files --cached --others --exclude-standard | while IFS= read -r file; do
    [ ! -e "$file" ] || echo "$file"
done | tar -cf - -T -) | tar -xf - -C "$src"
while IFS= read -r edit; do
    sed -i -e "${edit#*:}" "$src/${edit%%:*}" || { echo "check.sh: the edit '$edit' failed" >&2; exit 2; }
done <"$edits"
git -C "$src" init -q && git -C "$src" add -A &&
    git -C "$src" -c user.name=recipes -c user.email=recipes@localhost commit -qm copy
# A checkout's own build folders, which git ignores (/build*/).
mkdir -p "$src/build/plain" "$src/build-mips"
: >"$src/build/plain/CMakeCache.txt"
: >"$src/build-mips/CMakeCache.txt"
if [ -n "$clean" ]; then
    git clone -q "$src" "$work/clone"
    export TARNEL_SRC="$work/clone"
else
    export TARNEL_SRC="$src"
fi
export LIBBRISOLT_SRC="$TARNEL_SRC"

# The Buildroot tree: the kit's, or on the package/ route a copy of it
# (links to its files) with tarnel in package/, sourced from the menu
# Networking applications in alphabetical order, and the post-build script
# in the tree's board/, as the README says.
buildroot=$tree/buildroot
externals=$src/packaging/buildroot:$src/packaging/buildroot-test-image
script=$src/packaging/buildroot/board/drop-cxx-runtime.sh
if [ "$route" = package ]; then
    buildroot=$work/buildroot
    cp -al "$tree/buildroot/." "$buildroot"
    cp -r "$src/packaging/buildroot/package/tarnel" "$buildroot/package/tarnel"
    mkdir -p "$buildroot/board/tarnel"
    cp "$script" "$buildroot/board/tarnel/"
    script=$buildroot/board/tarnel/drop-cxx-runtime.sh
    rm "$buildroot/package/Config.in"
    awk '/^menu "Networking applications"/ { depth = 0; inside = 1 }
        inside && !done && depth == 1 && (/^[[:space:]]*endmenu/ ||
            ($1 == "source" && $2 > "\"package/tarnel/Config.in\"")) {
            print "\tsource \"package/tarnel/Config.in\""; done = 1 }
        inside && /^[[:space:]]*menu / { depth++ }
        inside && /^[[:space:]]*endmenu/ { depth-- }
        { print }' "$tree/buildroot/package/Config.in" >"$buildroot/package/Config.in"
    externals=$src/packaging/buildroot-test-image
fi

# The firmware's tree: its libbrisolt's staged files as STAGING says (a
# hook on the test image's package, with the tree's patchelf for a SONAME,
# or linked again without one), and its own external.mk line.
firmware_tree=$work/firmware site=$work/site.git
mkdir -p "$firmware_tree"
printf '%s\n' 'name: FIRMWARE' 'desc: a firmware' >"$firmware_tree/external.desc"
: >"$firmware_tree/Config.in"
# shellcheck disable=SC2016 # make's variables, for the firmware's external.mk
{
    printf '%s\n' "$firmware_mk" | sed "s|@SITE@|$site|"
    [ "$staging" != none ] ||
        printf '%s\n' 'define FIRMWARE_LIBBRISOLT_STAGED' '	rm -f $(STAGING_DIR)/usr/lib/libbrisolt.so*' 'endef' \
            'LIBBRISOLT_POST_INSTALL_STAGING_HOOKS += FIRMWARE_LIBBRISOLT_STAGED'
    [ "$staging" = plain ] || [ "$staging" = none ] || {
        echo 'define FIRMWARE_LIBBRISOLT_STAGED'
        printf '\t%s\n' 'cd $(STAGING_DIR)/usr/lib && mv libbrisolt.so libbrisolt.so.1'
        case $staging in
        no-soname) printf '\t%s\n' '$(TARGET_CXX) -shared -Wl,--as-needed -o $(STAGING_DIR)/usr/lib/libbrisolt.so.1 $(@D)/standins/brisolt/CMakeFiles/brisolt_standin.dir/brisolt_standin.cpp.o' ;;
        *) printf '\t%s\n' 'cd $(STAGING_DIR)/usr/lib && $(HOST_DIR)/bin/patchelf --set-soname libbrisolt.so.1 libbrisolt.so.1' ;;
        esac
        case $staging in
        versioned) printf '\t%s\n' 'ln -sf libbrisolt.so.1 $(STAGING_DIR)/usr/lib/libbrisolt.so' ;;
        two-versions) printf '\t%s\n' 'cd $(STAGING_DIR)/usr/lib && $(HOST_DIR)/bin/patchelf --set-soname libbrisolt.so.2 --output libbrisolt.so.2 libbrisolt.so.1' ;;
        esac
        printf '\t%s\n' 'rm -f $(TARGET_DIR)/usr/lib/libbrisolt.so*' 'cp -P $(STAGING_DIR)/usr/lib/libbrisolt.so.* $(TARGET_DIR)/usr/lib/'
        echo 'endef'
        echo 'LIBBRISOLT_POST_INSTALL_TARGET_HOOKS += FIRMWARE_LIBBRISOLT_STAGED'
    }
} >"$firmware_tree/external.mk"
case $firmware in
before) externals="$firmware_tree:$externals" ;;
*) externals="$externals:$firmware_tree" ;;
esac

base=$tree/base.defconfig
{ cat "$base"; printf '%s' "$br2"; } >"$work/defconfig"
[ "$mode" != image ] || echo "BR2_ROOTFS_POST_BUILD_SCRIPT=\"$script\"" >>"$work/defconfig"
# Only what builds needs the prepared output folder; the rest runs in one of
# its own, beside other cases.
out=$tree/O
case $mode in kconfig | check-package | savedefconfig) out=$work/O ;; esac
br() { TARNEL_TREE_DIR=$buildroot sh "$here/buildroot.sh" "$tree" "$out" "$@"; }

# covers WHAT PACKAGE...: every library that tarnel needs, but the C
# library, is a file that one of the packages installed.
covers() {
    what=$1
    shift
    for lib in $(needed "$readelf" "$tarnel"); do
        case $lib in libc.so) continue ;; esac
        owner=$(cat "$out"/build/*/.files-list.txt | sed -n "s|^\([^,]*\),\./usr/lib/$lib\$|\1|p" | head -n 1)
        case " $* " in *" $owner "*) ;; *) fail "$what ($*) ship no $lib, which tarnel needs" ;; esac
    done
}
choices_of() {
    tr ' ' '\n' | tr -d "'" | grep -E '^-f(no-)?(PIE|PIC|pie|pic)$|stack-protector|_FORTIFY_SOURCE' | sort -u |
        tr '\n' ' ' | sed 's/ $//'
}

# fresh: each case's libbrisolt and tarnel are built again; the target and
# staging hold no earlier case's files of theirs.
fresh() {
    for package in tarnel libbrisolt; do
        for list in "$out/build/$package-custom/.files-list.txt:$out/target" \
            "$out/build/$package-custom/.files-list-staging.txt:$out/staging"; do
            [ ! -f "${list%%:*}" ] || sed -n 's/^[^,]*,//p' "${list%%:*}" | (cd "${list#*:}" && xargs rm -f)
        done
    done
    # shellcheck disable=SC2086 # tarnel's installed files, without blanks
    (cd "$out/target" && rm -f $tarnel_install usr/lib/libbrisolt.so*)
    rm -f "$out/staging/usr/lib/libbrisolt.so"*
}

check() {
    br "$work/defconfig" "$externals" >"$log" 2>&1 || { fail "the configuration did not load"; return; }
    printf '%s' "$config" | while IFS= read -r line; do
        [ -z "$line" ] || grep -qxF -- "$line" "$out/.config" || echo "FAIL: the .config holds no line '$line'"
    done
    printf '%s' "$absent" | while IFS= read -r line; do
        [ -z "$line" ] || ! grep -qxF -- "$line" "$out/.config" || echo "FAIL: the .config holds '$line'"
    done
    case $mode in
    kconfig) return ;;
    check-package)
        # Debian's python3, which python3-magic is installed for.
        python=/usr/bin/python3
        [ -x "$python" ] || python=python3
        for external in packaging/buildroot packaging/buildroot-test-image; do
            # shellcheck disable=SC2046 # the trees' files, whose names have no blanks
            (cd "$buildroot" && "$python" utils/check-package -b $(find "$src/$external" -type f)) >>"$log" 2>&1 ||
                fail "check-package -b over $external"
        done
        grep -v '^[0-9]* lines processed' "$log" | grep -E 'warning|failed' | head -n 5
        return ;;
    source)
        # The firmware's copy of tarnel's repository: the checkout's history.
        git clone -q --bare "$source" "$site"
        dl=$work/dl
        if [ "$package" = tarnel ]; then export TARNEL_SRC=none; else export LIBBRISOLT_SRC=none; fi
        br - - BR2_DL_DIR="$dl" "$package-dirclean" "$package-source" >>"$log" 2>&1 ||
            { fail "make $package-source failed"; return; }
        for archive in "$dl/$package"/*.tar.gz; do
            [ -f "$archive" ] || { fail "make $package-source fetched nothing"; return; }
            echo "fetched ${archive##*/} from the local git site"
        done
        return ;;
    savedefconfig)
        br - - BR2_DEFCONFIG="$work/saved.defconfig" savedefconfig >>"$log" 2>&1 ||
            { fail "make savedefconfig failed"; return; }
        printf '%s' "$br2" | while IFS= read -r line; do
            [ -z "$line" ] || grep -qxF -- "$line" "$work/saved.defconfig" || echo "FAIL: the saved defconfig lost '$line'"
        done
        echo "savedefconfig wrote $(wc -l <"$work/saved.defconfig") lines"
        return ;;
    legal-info)
        fresh
        br - - libbrisolt-dirclean tarnel-dirclean tarnel legal-info >>"$log" 2>&1 ||
            { fail "make legal-info failed"; return; }
        # By its name: the folders above may hold "tarnel" too (a checkout's).
        archive=$(find "$out/legal-info/sources" -name 'tarnel-*.tar.gz' | head -n 1)
        [ -n "$archive" ] || { fail "legal-info saved no source of tarnel"; return; }
        inside=$(tar -tzf "$archive" | grep -c '^[^/]*/build[^/]*/' || true)
        [ "$inside" -eq 0 ] || fail "legal-info saved the checkout's build folders: $inside entries"
        [ -f "$out/legal-info/licenses/tarnel-custom/LICENSE" ] || fail "legal-info saved no LICENSE of tarnel"
        echo "legal-info saved $(tar -tzf "$archive" | wc -l) entries of tarnel's source"
        return ;;
    esac
    fresh
    set -- tarnel
    # The toolchain's C++ runtime, which an earlier image's post-build script
    # removed from the target, installed there again.
    [ "$mode" != image ] || set -- toolchain-external-custom-reinstall all
    # One make: each reads all of Buildroot's makefiles first, for seconds.
    # One job: the wrapper's lines, which the flags are read from, are not
    # written whole, and two compilers at once interleave them.
    BR2_DEBUG_WRAPPER=1 br - - BR2_JLEVEL=1 libbrisolt-dirclean tarnel-dirclean "$@" printvars \
        VARS='TARNEL_DEPENDENCIES TARGET_CXXFLAGS' >>"$log" 2>&1 || { fail "the build failed"; return; }
    for folder in build build-mips; do
        [ ! -e "$out/build/tarnel-custom/$folder" ] || fail "the checkout's $folder/ came into the build"
    done
    tarnel=$out/target/usr/sbin/tarnel
    [ -f "$tarnel" ] || { fail "no tarnel installed"; return; }
    permissions=$(stat -c %a "$tarnel")
    [ "$permissions" = 755 ] || fail "tarnel is installed with mode $permissions, not 755"
    sh "$here/../../check_elf.sh" READELF="$readelf" NM="$nm" TARNEL="$tarnel" TOP="$src" >"$work/elf.log" 2>&1 ||
        { fail "the ELF check"; grep FAIL "$work/elf.log"; }
    staged=$out/host/mips-buildroot-linux-musl/sysroot/usr/lib
    safec=$(soname "$readelf" "$staged/libsafec.so")
    got=$(needed "$readelf" "$tarnel" | tr '\n' ' ') wanted=$(printf '%s\n' "$brisolt" "$safec" libc.so | sort | tr '\n' ' ')
    if [ "$got" = "$wanted" ]; then echo "needs $got"; else fail "needs $got, not $wanted"; fi
    files=$(sed -n 's/^tarnel,//p' "$out/build/tarnel-custom/.files-list.txt" | sort | tr '\n' ' ' | sed 's/ $//')
    [ "$files" = "$tarnel_install" ] || fail "the package installed $files"

    # The tree's hardening reaches the binary unchanged, and tarnel adds none:
    # its own sources compile with the tree's choices alone, as Buildroot's
    # wrapper (BR2_DEBUG_WRAPPER) ran the compiler.
    grep 'Toolchain wrapper executing' "$log" | grep -E "/(cli|entry)/[^ ]*\\.cpp'" >"$work/compiles.log"
    [ -s "$work/compiles.log" ] || fail "no compile of tarnel's sources in the log"
    compiled=$(choices_of <"$work/compiles.log")
    [ "$compiled" = "$choices" ] || fail "compiles with '$compiled', not the tree's choices alone: '$choices'"
    for word in $(sed -n 's/^TARGET_CXXFLAGS=//p' "$log" | tail -n 1); do
        grep -q -- "'$word'" "$work/compiles.log" || fail "the tree's TARGET_CXXFLAGS were lost: no $word"
    done
    "$readelf" -d "$tarnel" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "the tree's -z now was lost"
    "$readelf" -lW "$tarnel" | grep -q GNU_RELRO || fail "the tree's -z relro was lost"
    "$nm" -D --undefined-only "$tarnel" | grep -q __stack_chk_fail || fail "the tree's stack protector was lost"
    "$readelf" -h "$tarnel" | grep -q 'Type:[[:space:]]*DYN' || fail "not position-independent, which the tree chose"
    # Nothing of the build machine's: every header and library is the tree's.
    host=$(tr ' ' '\n' <"$work/compiles.log" | tr -d "'" |
        grep -E '^(-I|-L)?/(usr|lib|lib64)/.*(include|lib|\.so[.0-9]*|\.a)$' | sort -u | tr '\n' ' ')
    [ -z "$host" ] || fail "the build reads the build machine's $host"

    status=0
    said=$(qemu-mips-static -L "$out/target" "$tarnel" -O DEL -I br0 2>&1) || status=$?
    case "$status $said" in
    "0 libbrisolt stand-in: delete lan \"br0\""*) echo "a request reaches the firmware's library" ;;
    *) fail "a request on the image gave $status: $said" ;;
    esac
    if [ "$mode" = image ]; then
        left=$(cd "$out/target" && find lib usr/lib -name 'libstdc++.so*' -o -name 'libatomic.so*' | tr '\n' ' ')
        [ -z "$left" ] || fail "the post-build script left $left"
        grep -q '^drop-cxx-runtime: removing' "$log" || fail "the post-build script did not run"
    fi

    # shellcheck disable=SC2046 # package names
    covers TARNEL_DEPENDENCIES $(sed -n 's/^TARNEL_DEPENDENCIES=//p' "$log" | tail -n 1)
    # shellcheck disable=SC2046
    covers "Config.in's selects" $(sed -n 's/^[[:space:]]*select BR2_PACKAGE_\([A-Z0-9_]*\).*/\1/p' \
        "$src/packaging/buildroot/package/tarnel/Config.in" | tr 'A-Z_' 'a-z-')
    left=$(git -C "$TARNEL_SRC" status --porcelain --untracked-files=all | head -n 5 | tr '\n' ' ')
    [ -z "$left" ] || fail "the build leaves files in the checkout that git does not ignore, such as $left"
}

output=$(check 2>&1)
got=ok
[ "$(echo "$output" | grep -c '^FAIL')" -eq 0 ] || got=error
said="$output
$(cat "$log" 2>/dev/null)"
if [ "$got" = ok ]; then echo "$output"; else echo "$output" | sed 's/^FAIL: /found: /'; fi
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
