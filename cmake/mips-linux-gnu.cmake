# SPDX-License-Identifier: MIT
# Cross build for 32-bit big-endian MIPS (MIPS32 release 2) Linux.
#
# With Debian's cross compilers (g++-mips-linux-gnu) it needs nothing more.
# With a firmware SDK, name its compilers' prefix and its sysroot, e.g.
#   -DTARNEL_CROSS_PREFIX=mips-openwrt-linux-musl- -DCMAKE_SYSROOT=/path/to/staging
#   -DTARNEL_TARGET_FLAGS="-march=mips32r2 -msoft-float"
# pkg-config then looks only in the sysroot, or in Debian's MIPS folders without
# one (PKG_CONFIG_SYSROOT_DIR and PKG_CONFIG_LIBDIR, unless set in the environment).

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips)

set(TARNEL_CROSS_PREFIX "mips-linux-gnu-" CACHE STRING "Prefix of the cross compilers' names")
set(TARNEL_TARGET_FLAGS "-march=mips32r2" CACHE STRING "Flags that select the target's ABI")
set(CMAKE_C_COMPILER ${TARNEL_CROSS_PREFIX}gcc)
set(CMAKE_CXX_COMPILER ${TARNEL_CROSS_PREFIX}g++)
set(CMAKE_C_FLAGS_INIT "${TARNEL_TARGET_FLAGS} -EB")
set(CMAKE_CXX_FLAGS_INIT "${TARNEL_TARGET_FLAGS} -EB")

if(CMAKE_SYSROOT)
    set(_tarnel_target_root ${CMAKE_SYSROOT})
else()
    set(_tarnel_target_root /usr/mips-linux-gnu) # Debian's cross libraries
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${_tarnel_target_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Never the build machine's own .pc files.
if(CMAKE_SYSROOT)
    if(NOT DEFINED ENV{PKG_CONFIG_SYSROOT_DIR})
        set(ENV{PKG_CONFIG_SYSROOT_DIR} ${CMAKE_SYSROOT})
    endif()
    if(NOT DEFINED ENV{PKG_CONFIG_LIBDIR})
        set(ENV{PKG_CONFIG_LIBDIR} "${CMAKE_SYSROOT}/usr/lib/pkgconfig:${CMAKE_SYSROOT}/usr/share/pkgconfig")
    endif()
elseif(NOT DEFINED ENV{PKG_CONFIG_LIBDIR})
    set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/mips-linux-gnu/pkgconfig:/usr/mips-linux-gnu/lib/pkgconfig")
endif()

find_program(TARNEL_QEMU qemu-mips-static qemu-mips)
if(TARNEL_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNEL_QEMU} -L ${_tarnel_target_root})
endif()
