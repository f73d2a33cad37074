#!/bin/sh
# SPDX-License-Identifier: MIT
# A Buildroot post-build script (BR2_ROOTFS_POST_BUILD_SCRIPT): removes from
# the target folder, $1, the C++ runtime that BR2_INSTALL_LIBSTDCPP installs
# on every image (libstdc++, libatomic, libgcc_s), each where no file left
# there needs it by its ELF NEEDED entries, and names the files that keep one.
# tarnel needs none of it. On glibc libgcc_s stays: glibc loads it itself.
set -eu
target=${1:?usage: drop-cxx-runtime.sh TARGET_DIR}
readelf=${READELF:-readelf} # binutils' readelf reads every target's ELF
cd "$target"

# libstdc++ first: it needs libgcc_s itself.
for library in libstdc++ libatomic libgcc_s; do
    files=$(find lib usr/lib -maxdepth 1 -name "$library.so*" 2>/dev/null) || true
    [ -n "$files" ] || continue
    if [ "$library" = libgcc_s ] && { [ -e lib/libc.so.6 ] || [ -e usr/lib/libc.so.6 ]; }; then
        # by dlopen, to unwind a cancelled thread
        echo "drop-cxx-runtime: keeping $library, which glibc loads itself"
        continue
    fi
    users=$(find . -type f ! -name "$library.so*" -exec sh -c '
        "$1" -d "$3" 2>/dev/null | grep -q "(NEEDED).*\[$2\.so" && echo "$3"' sh "$readelf" "$library" {} \;)
    if [ -n "$users" ]; then
        echo "drop-cxx-runtime: keeping $library, needed by: $(echo "$users" | tr '\n' ' ')"
        continue
    fi
    echo "drop-cxx-runtime: removing $(echo "$files" | tr '\n' ' ')"
    # shellcheck disable=SC2086 # the names are of the toolchain's files, without blanks
    rm -f $files
done
