#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes what the recipe cases build against, below WORK: the target's
# compilers (this machine's, with none of its own hardening), and one folder
# per kind of firmware, each with staging/ (what packages stage) and
# packages/NAME/ (the files each package ships to the target).
# usage: stage.sh SOURCE WORK
#   libbrisolt is built from the stand-in's sources under the device's name,
#   safeclib is this machine's libsafec.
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

# kind KIND BRISOLT-FILES
#   BRISOLT-FILES  comma-separated: FILE (SONAME FILE), FILE:nosoname, or
#                  LINK->FILE; none for no libbrisolt package
kind() {
    root=$work/$1 brisolt=$2
    lib=$root/staging/usr/lib pc=$root/staging/usr/lib/pkgconfig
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
    cp -P "$safec_lib"/libsafec.so* "$lib/"
    sed 's|^libdir=.*|libdir=${prefix}/lib|' "$safec_lib/pkgconfig/libsafec.pc" >"$pc/libsafec.pc"
    # What Buildroot's safeclib ships.
    mkdir -p "$root/packages/safeclib/usr/lib"
    cp -P "$lib"/libsafec*.so.* "$root/packages/safeclib/usr/lib/"
    : >"$root/packages/libc/lib/libc.so.6"
    : >"$root/packages/libc/lib/$loader"
}
kind versioned 'libbrisolt.so.1,libbrisolt.so->libbrisolt.so.1'
kind only-versioned libbrisolt.so.1
kind no-soname libbrisolt.so.1:nosoname
kind two-versions libbrisolt.so.1,libbrisolt.so.2
# A libbrisolt package that stages nothing.
kind none none
mkdir -p "$work/none/packages/libbrisolt"
echo "staged: $(cd "$work" && ls -d ./*/staging | cut -d/ -f2 | tr '\n' ' ')"
