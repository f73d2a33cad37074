#!/bin/sh
# SPDX-License-Identifier: MIT
# A stand-in of the library check of an OpenWrt tree's package-pack.mk: every
# library that an ELF file of the package needs must be one the package ships
# or one that its dependencies provide (PKG_INFO_DIR/NAME.provides, libc's
# among them).
# usage: package-dependencies.sh IDIR PKG_INFO_DIR NAME DEPENDENCY...
set -eu
idir=$1 info=$2 name=$3
shift 3
provided=$(cd "$idir" && find . -name 'lib*.so*' | sed 's|.*/||')
for dependency in libc "$@"; do
    provided="$provided $(cat "$info/$dependency.provides")"
done
needed=$(find "$idir" -type f -exec sh -c \
    'readelf -d "$1" 2>/dev/null | sed -n "s/.*(NEEDED).*\[\(.*\)\]/\1/p"' sh {} \; | sort -u)
missing=
for library in $needed; do
    case " $(echo $provided) " in
    *" $library "*) ;;
    *) missing="$missing $library" ;;
    esac
done
if [ -n "$missing" ]; then
    echo "Package $name is missing dependencies for the following libraries:" >&2
    for library in $missing; do echo "$library" >&2; done
    exit 1
fi
echo "$name: every library it needs is provided:$(echo " $needed" | tr '\n' ' ')"
