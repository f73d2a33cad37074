#!/bin/sh
# SPDX-License-Identifier: MIT
# Each recipe in packaging/ as its tree builds it, on this machine, whose
# compilers play the target's: GNU make reads the recipe against stub include
# files written here, and tarnel is configured as the tree configures it (the
# tree's flags and hardening, its find-root and pkg-config settings, the
# recipe's options last), built and installed, against staging folders that
# hold a libbrisolt built under the device's name from the stand-in's sources,
# and safeclib. Recipe style is left to the trees' own tools (OpenWrt's
# review, Buildroot's utils/check-package -b), the versions to the suite's
# release_versions, configure's own choices to its configure tests.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build test package
# Each recipe builds a copy of the files that git knows.
git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    { echo "package-check.sh: $PWD is not a git checkout, whose files it copies" >&2; exit 2; }
# shellcheck source=tests/checks.sh
. tests/checks.sh
top=$PWD work=$top/build/package ow=$top/packaging/openwrt/tarnel/Makefile br=$top/packaging/buildroot
rm -rf "$work"
mkdir -p "$work"

# stage DIR plain|versioned|only-versioned|none libsafec|safec-3.3: a staging
# folder holding libbrisolt as libbrisolt.so without SONAME, as
# libbrisolt.so.1 (its SONAME) and the link libbrisolt.so, as libbrisolt.so.1
# alone, or not at all; and safeclib as this machine's libsafec or as an
# older release's safec-3.3, built from safeclib's stand-in. The .pc files
# keep their prefix /usr.
safec_lib=$(pkg-config --variable=libdir libsafec)
safec_include=$(pkg-config --variable=includedir libsafec)
safec_soname=$(readelf -d "$safec_lib/libsafec.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
stage() {
    lib=$1/usr/lib soname=-Wl,-soname,libbrisolt.so.1 file=libbrisolt.so.1
    mkdir -p "$lib/pkgconfig" "$1/usr/include"
    cp -r "$safec_include/safeclib" "$1/usr/include/"
    [ "$2" != plain ] || soname='' file=libbrisolt.so
    [ "$2" = none ] ||
        c++ -shared -fPIC -O2 -I entry ${soname:+"$soname"} standins/brisolt/brisolt_standin.cpp -o "$lib/$file"
    [ "$2" != versioned ] || ln -s libbrisolt.so.1 "$lib/libbrisolt.so"
    if [ "$3" = libsafec ]; then
        cp -P "$safec_lib"/libsafec.so* "$lib/"
        sed 's|^libdir=.*|libdir=${prefix}/lib|' "$safec_lib/pkgconfig/libsafec.pc" >"$lib/pkgconfig/libsafec.pc"
    else
        c++ -shared -fPIC -O2 -I"$safec_include/safeclib" -Wl,-soname,libsafec-3.3.so.3 \
            standins/safeclib/safeclib_standin.cpp -o "$lib/libsafec-3.3.so.3"
        ln -s libsafec-3.3.so.3 "$lib/libsafec-3.3.so"
        printf '%s\n' 'prefix=/usr' 'libdir=${prefix}/lib' 'includedir=${prefix}/include' 'Name: safec' \
            'Description: safeclib as an older release names it' 'Version: 3.3' \
            'Libs: -L${libdir} -lsafec-3.3' 'Cflags: -I${includedir}/safeclib' >"$lib/pkgconfig/safec-3.3.pc"
    fi
}
stage "$work/plain" plain safec-3.3
stage "$work/versioned" versioned libsafec
stage "$work/only" only-versioned libsafec
stage "$work/none" none libsafec

# A recipe's values as GNU make reads them, against stub include files:
# OpenWrt's rules.mk and package.mk empty, its cmake.mk adding the generator
# and a BuildPackage that evaluates Package/NAME (its DEPENDS) and gives the
# target ipkg, which installs as Package/NAME/install says. Buildroot's
# cmake-package stays undefined.
stub=$work/include
mkdir -p "$stub"
: >"$stub/rules.mk"
: >"$stub/package.mk"
printf '%s\n' 'CMAKE_OPTIONS += -DCMAKE_GENERATOR="Ninja"' 'define BuildPackage' '$(eval $(Package/$(1)))' \
    'ipkg: ; $$(call Package/$(1)/install,$$(IDIR))' 'endef' >"$stub/cmake.mk"
# value MAKEFILE STAGING val.VARIABLE|ipkg [MAKE-ARGUMENT...]
value() {
    m=$1 s=$2 t=$3
    shift 3
    make -s --no-print-directory -f "$m" TOPDIR="$stub" INCLUDE_DIR="$stub" STAGING_DIR="$s" \
        --eval 'val.%: ; @:$(info $($*))' "$@" "$t"
}
# The Buildroot recipe through its br2-external files: external.mk includes
# tarnel.mk, Config.in sources the package's.
external() { value "$1/external.mk" "$2" "$3" "BR2_EXTERNAL_$(sed -n 's/^name: *//p' "$1/external.desc")_PATH=$1"; }

# Both trees harden every package through the flags they give it: a stack
# protector, _FORTIFY_SOURCE, -z now and -z relro. PIE here is off, as a
# small-flash OpenWrt target's PKG_ASLR_PIE_NONE or Buildroot without
# BR2_PIC_PIE leave it with the target's compilers, which this machine's must
# be told.
# The compile commands are recorded, to be read after the build.
common="-DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY"
# openwrt MAKEFILE STAGING SOURCE BUILD [CMAKE-ARGUMENT...]: as include/cmake.mk
# of an older tree, which leaves BUILD_TESTING to the project: flags through
# the environment, pkg-config reading the staged .pc files with their prefix
# moved into the staging folder, CMAKE_OPTIONS last.
printf '%s\n' '#!/bin/sh' 'PKG_CONFIG_LIBDIR=$STAGING_PREFIX/lib/pkgconfig exec pkg-config \' \
    '    --define-variable=prefix="$STAGING_PREFIX" --define-variable=exec_prefix="$STAGING_PREFIX" "$@"' \
    >"$work/openwrt-pkg-config"
chmod +x "$work/openwrt-pkg-config"
openwrt() {
    recipe=$1 staging=$2 source=$3 build=$4
    shift 4
    eval "set -- \"\$@\" $(value "$recipe" "$staging" val.CMAKE_OPTIONS)"
    flags="-Os -pipe -fstack-protector -D_FORTIFY_SOURCE=1 -Wformat -Werror=format-security -fno-PIE -I$staging/usr/include"
    # shellcheck disable=SC2086
    CFLAGS=$flags CXXFLAGS=$flags LDFLAGS="-L$staging/usr/lib -znow -zrelro -no-pie" STAGING_PREFIX=$staging/usr \
        PKG_CONFIG=$work/openwrt-pkg-config cmake -S "$source" -B "$build" $common \
        -DCMAKE_FIND_ROOT_PATH="$staging/usr" -DCMAKE_PREFIX_PATH="$staging" -DCMAKE_SKIP_RPATH=TRUE "$@"
}
# buildroot EXTERNAL STAGING SOURCE BUILD [CMAKE-ARGUMENT...]: as pkg-cmake and
# its toolchain file, TARNEL_CONF_OPTS last.
buildroot() {
    recipe=$1 staging=$2 source=$3 build=$4
    shift 4
    eval "set -- \"\$@\" $(external "$recipe" "$staging" val.TARNEL_CONF_OPTS)"
    flags="-D_FILE_OFFSET_BITS=64 -Os -g0 -fstack-protector-strong -D_FORTIFY_SOURCE=1 -fno-PIE"
    # shellcheck disable=SC2086
    PKG_CONFIG_LIBDIR=$staging/usr/lib/pkgconfig PKG_CONFIG_SYSROOT_DIR=$staging \
        cmake -S "$source" -B "$build" -G "Unix Makefiles" $common -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now -no-pie" \
        -DCMAKE_FIND_ROOT_PATH="$staging" -DBUILD_TESTING=OFF "$@"
}

# covers WHAT TARNEL SAFECLIB-PACKAGE PACKAGES...: each library that TARNEL
# needs, but the C library's (OpenWrt's implicit +libc, Buildroot's
# toolchain), comes from one of PACKAGES: libbrisolt's from libbrisolt,
# safeclib's from SAFECLIB-PACKAGE.
covers() {
    what=$1 binary=$2 safeclib=$3
    shift 3
    for lib in $(needed readelf "$binary"); do
        case $lib in
        libc.so.* | ld-linux*) continue ;;
        libbrisolt.so*) package=libbrisolt ;;
        libsafec*) package=$safeclib ;;
        *) package='' ;;
        esac
        case " $* " in *" ${package:-?} "*) ;; *) fail "$what ($*) lack ${package:-a package} for $lib" ;; esac
    done
}

# choices: of the words read, those that choose PIE, a stack protector or
# _FORTIFY_SOURCE, sorted, on one line.
choices() {
    tr ' ' '\n' | grep -E '^-f(no-)?(PIE|PIC|pie|pic)$|stack-protector|_FORTIFY_SOURCE' | sort -u | tr '\n' ' '
}

# package openwrt|buildroot NAME RECIPE STAGING EXPECTED-NEEDED: the recipe
# built from a copy of this checkout as it is now, edits included; checked are
# the libraries needed and by which names, the dependencies that bring them,
# the install, the tree's hardening, and a request sent.
package() {
    tree=$1 name=$2 recipe=$3 staging=$4 expected=$5
    src=$work/$name
    mkdir -p "$src"
    git ls-files --cached --others --exclude-standard | while IFS= read -r file; do
        [ ! -e "$file" ] || echo "$file"
    done | tar -cf - -T - | tar -xf - -C "$src"
    if [ "$tree" = openwrt ]; then
        # USE_SOURCE_DIR: the tree builds inside the checkout, which git must
        # then see unchanged.
        git -C "$src" init -q 2>/dev/null && git -C "$src" add -A
        build=$src/$(value "$recipe" "$staging" val.CMAKE_BINARY_SUBDIR) dest=$src/ipkg-install
        openwrt "$recipe" "$staging" "$src" "$build" -DCMAKE_SYSTEM_NAME=Linux >"$work/$name.log" 2>&1 &&
            ninja -j6 -C "$build" >>"$work/$name.log" 2>&1 &&
            DESTDIR=$dest ninja -C "$build" install >>"$work/$name.log" 2>&1 || dest=
    else
        build=$src/buildroot-build dest=$work/$name-target
        buildroot "$recipe" "$staging" "$src" "$build" -DCMAKE_SYSTEM_NAME=Linux >"$work/$name.log" 2>&1 &&
            cmake --build "$build" --parallel 6 >>"$work/$name.log" 2>&1 &&
            DESTDIR=$dest cmake --install "$build" >>"$work/$name.log" 2>&1 || dest=
    fi
    [ -n "$dest" ] || { fail "$name: the build failed"; tail -n 30 "$work/$name.log"; return 0; }
    tarnel=$dest/usr/sbin/tarnel
    sh tests/check_elf.sh readelf nm "$tarnel" cli/exports.list >"$work/$name-elf.log" 2>&1 ||
        { fail "$name: the ELF check"; grep FAIL "$work/$name-elf.log"; }
    got=$(needed readelf "$tarnel" | tr '\n' ' ') want=$(printf '%s\n' $expected | sort | tr '\n' ' ')
    if [ "$got" = "$want" ]; then echo "$name: needs $got"; else fail "$name: needs $got, not $want"; fi
    files=$(installed "$dest")
    [ "$files" = "$tarnel_install" ] || fail "$name: the install holds $files"
    # The tree's hardening reaches the binary unchanged, and tarnel adds none:
    # its own sources compile with the tree's choices of PIE, stack protector
    # and _FORTIFY_SOURCE alone.
    chosen=$(echo "$flags" | choices)
    compiled=$(grep '"command":' "$build/compile_commands.json" | grep -F -e "$src/cli/" -e "$src/entry/" |
        choices)
    [ "$compiled" = "$chosen" ] || fail "$name: compiles with '$compiled', not the tree's choices alone: '$chosen'"
    readelf -d "$tarnel" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "$name: the tree's -z now was lost"
    readelf -lW "$tarnel" | grep -q GNU_RELRO || fail "$name: the tree's -z relro was lost"
    nm -D --undefined-only "$tarnel" | grep -q __stack_chk_fail || fail "$name: the tree's stack protector was lost"
    readelf -h "$tarnel" | grep -q 'Type:[[:space:]]*EXEC' || fail "$name: position-independent, which the tree did not choose"
    status=0
    out=$(LD_LIBRARY_PATH=$staging/usr/lib "$tarnel" -O DEL -I br0 2>&1) || status=$?
    case "$status $out" in
    "0 libbrisolt stand-in: delete lan \"br0\""*) echo "$name: a request reaches the staged library" ;;
    *) fail "$name: a request through the staged libraries gave $status: $out" ;;
    esac
    if [ "$tree" = openwrt ]; then
        ipkg=$src/ipkg-x86_64/tarnel
        value "$recipe" "$staging" ipkg IDIR="$ipkg" PKG_INSTALL_DIR="$dest" INSTALL_DIR="install -d -m0755" \
            INSTALL_BIN="install -m0755" || fail "$name: Package/tarnel/install failed"
        files=$(installed "$ipkg")
        [ "$files" = ./usr/sbin/tarnel ] || fail "$name: the package holds $files"
        # shellcheck disable=SC2046
        covers "$name: DEPENDS" "$ipkg/usr/sbin/tarnel" libsafec $(value "$recipe" "$staging" val.DEPENDS | tr -d +)
        # The tree's stamps, as package.mk names them.
        mkdir -p "$src/.pkgdir/tarnel" && touch "$src/.prepared_0" "$src/.configured_0" "$src/.built" "$src/.pkgdir/tarnel/x"
        left=$(git -C "$src" status --porcelain --untracked-files=all | sed -n 's/^?? //p' | head -n 5 | tr '\n' ' ')
        [ -z "$left" ] || fail "$name: the build leaves files in the checkout that git does not ignore, such as $left"
    else
        # shellcheck disable=SC2046
        covers "$name: TARNEL_DEPENDENCIES" "$tarnel" safeclib $(external "$recipe" "$staging" val.TARNEL_DEPENDENCIES)
        config=$recipe/$(sed -n 's|^source "\$BR2_EXTERNAL_[A-Z0-9_]*_PATH/\(.*\)"$|\1|p' "$recipe/Config.in")
        # shellcheck disable=SC2046
        covers "$name: Config.in's selects" "$tarnel" safeclib \
            $(sed -n 's/^[[:space:]]*select BR2_PACKAGE_\([A-Z0-9_]*\).*/\1/p' "$config" | tr 'A-Z_' 'a-z-')
    fi
}

# Natively (no CMAKE_SYSTEM_NAME, where tarnel's default would link the
# stand-in) and with no libbrisolt staged, a recipe that asks for the
# device's stops.
printf '== each recipe natively, against a staging folder without libbrisolt\n'
for tree in openwrt buildroot; do
    recipe=$ow
    [ "$tree" = openwrt ] || recipe=$br
    if "$tree" "$recipe" "$work/none" "$top" "$work/$tree-native" >"$work/$tree-native.log" 2>&1; then
        fail "$tree-native: configure took the stand-in, or another libbrisolt"
    elif ! grep -q "the device's libbrisolt.so was not found" "$work/$tree-native.log"; then
        fail "$tree-native: configure stopped otherwise"; tail -n 20 "$work/$tree-native.log"
    else
        echo "$tree-native: stops, the device's libbrisolt.so not found"
    fi
done

printf '\n== OpenWrt (packaging/openwrt/tarnel/Makefile)\n'
package openwrt openwrt "$ow" "$work/plain" "libbrisolt.so libsafec-3.3.so.3 libc.so.6"
package openwrt openwrt-only-versioned "$ow" "$work/only" "libbrisolt.so.1 $safec_soname libc.so.6"
printf '\n== Buildroot (packaging/buildroot/, a br2-external tree)\n'
package buildroot buildroot "$br" "$work/versioned" "libbrisolt.so.1 $safec_soname libc.so.6"
package buildroot buildroot-only-versioned "$br" "$work/only" "libbrisolt.so.1 $safec_soname libc.so.6"

[ "$failures" -eq 0 ] || { printf '\n%d failures\n' "$failures"; exit 1; }
printf '\npackaging: all checks passed\n'
