#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes what the recipe cases build against, below WORK: the target's
# compilers (this machine's, with none of its own hardening), and one folder
# per kind of firmware, each with staging/ (what packages stage) and
# packages/NAME/ (the files each package ships to the target).
# usage: stage.sh SOURCE WORK
#   libbrisolt is built from the stand-in's sources under the device's name,
#   safeclib is this machine's libsafec or an older release's safec-3.3.
set -eu
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work/toolchain/bin"

# The target's gcc hardens nothing by itself, unlike Debian's (PIE, -z relro):
# what hardening a binary has comes from the flags its tree gives. Each run
# writes the arguments it was given to TARNEL_COMPILER_LOG.
for tool in gcc:cc g++:c++; do
    printf '%s\n' '#!/bin/sh' '# SPDX-License-Identifier: MIT' \
        '[ -z "${TARNEL_COMPILER_LOG-}" ] || echo "$*" >>"$TARNEL_COMPILER_LOG"' \
        "exec ${tool#*:} -fno-PIE -no-pie -fno-stack-protector -U_FORTIFY_SOURCE -Wl,-z,norelro -Wl,-z,lazy \"\$@\"" \
        >"$work/toolchain/bin/target-${tool%:*}"
    chmod +x "$work/toolchain/bin/target-${tool%:*}"
done

safec_lib=$(pkg-config --variable=libdir libsafec)
safec_include=$(pkg-config --variable=includedir libsafec)
loader=$(readelf -lW "$(command -v cc)" | sed -n 's|.*interpreter: .*/\(.*\)\]|\1|p')

# kind KIND BRISOLT-FILES SAFECLIB [pc-absolute|pc-share|ship-link]
#   BRISOLT-FILES  comma-separated: FILE (SONAME FILE), FILE:nosoname, or
#                  LINK->FILE; none for no libbrisolt package
kind() {
    root=$work/$1 brisolt=$2 safeclib=$3 quirk=${4-}
    lib=$root/staging/usr/lib pc=$root/staging/usr/lib/pkgconfig
    [ "$quirk" != pc-share ] || pc=$root/staging/usr/share/pkgconfig
    mkdir -p "$lib" "$pc" "$root/staging/usr/include" "$root/packages/libc/lib"
    cp -r "$safec_include/safeclib" "$root/staging/usr/include/"
    for file in $(echo "$brisolt" | tr , ' '); do
        [ "$file" != none ] || continue
        mkdir -p "$root/packages/libbrisolt/usr/lib"
        case $file in
        *'->'*) ln -s "${file#*->}" "$lib/${file%%->*}" ;;
        *:nosoname) c++ -shared -fPIC -O2 -I "$source/entry" "$source/standins/brisolt/brisolt_standin.cpp" \
            -o "$lib/${file%:*}" ;;
        *) c++ -shared -fPIC -O2 -I "$source/entry" -Wl,-soname,"$file" \
            "$source/standins/brisolt/brisolt_standin.cpp" -o "$lib/$file" ;;
        esac
        # A package ships its versioned files; the link is for staging only.
        case $file in *'->'*) ;; *) cp -P "$lib/${file%:*}" "$root/packages/libbrisolt/usr/lib/" ;; esac
    done
    if [ "$quirk" = ship-link ]; then
        rm -f "$root/packages/libbrisolt/usr/lib/"*
        ln -s libbrisolt.so.1 "$root/packages/libbrisolt/usr/lib/libbrisolt.so"
    fi
    if [ "$safeclib" = libsafec ]; then
        cp -P "$safec_lib"/libsafec.so* "$lib/"
        if [ "$quirk" = pc-absolute ]; then # the build machine's, as installed there
            sed -e "s|^libdir=.*|libdir=$safec_lib|" -e "s|^includedir=.*|includedir=$safec_include|" \
                "$safec_lib/pkgconfig/libsafec.pc" >"$pc/libsafec.pc"
        else
            sed 's|^libdir=.*|libdir=${prefix}/lib|' "$safec_lib/pkgconfig/libsafec.pc" >"$pc/libsafec.pc"
        fi
    else
        c++ -shared -fPIC -O2 -I"$safec_include/safeclib" -Wl,-soname,libsafec-3.3.so.3 \
            "$source/standins/safeclib/safeclib_standin.cpp" -o "$lib/libsafec-3.3.so.3"
        ln -s libsafec-3.3.so.3 "$lib/libsafec-3.3.so"
        printf '%s\n' 'prefix=/usr' 'libdir=${prefix}/lib' 'includedir=${prefix}/include' 'Name: safec' \
            'Description: safeclib as an older release names it' 'Version: 3.3' \
            'Libs: -L${libdir} -lsafec-3.3' 'Cflags: -I${includedir}/safeclib' >"$pc/safec-3.3.pc"
    fi
    # OpenWrt's package libsafec.
    mkdir -p "$root/packages/libsafec/usr/lib"
    cp -P "$lib"/libsafec*.so.* "$root/packages/libsafec/usr/lib/"
    : >"$root/packages/libc/lib/libc.so.6"
    : >"$root/packages/libc/lib/$loader"
}
kind versioned 'libbrisolt.so.1,libbrisolt.so->libbrisolt.so.1' libsafec
kind plain libbrisolt.so:nosoname safec-3.3
kind only-versioned libbrisolt.so.1 libsafec
# A libbrisolt package that stages nothing.
kind none none libsafec
mkdir -p "$work/none/packages/libbrisolt"
kind ship-link 'libbrisolt.so.1,libbrisolt.so->libbrisolt.so.1' libsafec ship-link
kind pc-absolute 'libbrisolt.so.1,libbrisolt.so->libbrisolt.so.1' libsafec pc-absolute
kind pc-share 'libbrisolt.so.1,libbrisolt.so->libbrisolt.so.1' libsafec pc-share
echo "staged: $(cd "$work" && ls -d ./*/staging | cut -d/ -f2 | tr '\n' ' ')"
