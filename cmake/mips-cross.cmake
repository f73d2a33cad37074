# SPDX-License-Identifier: MIT
# The toolchain file of tarnel's own suites on 32-bit big-endian MIPS Linux
# (the rows mips, mips-musl and openwrt-mips16 of scripts/suite.sh), which
# run under qemu. A firmware's build brings its own toolchain (README, Cross
# building for the device).
#   TARNEL_CROSS_PREFIX  the compilers' prefix: Debian's mips-linux-gnu- by default
#   TARNEL_CROSS_ROOT    the target's root, with its C library: Debian's by default
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips)

set(TARNEL_CROSS_PREFIX mips-linux-gnu- CACHE STRING "The cross compilers' prefix")
set(TARNEL_CROSS_ROOT /usr/mips-linux-gnu CACHE PATH "The target's root, with its C library")
# The compiler checks read this file again, without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARNEL_CROSS_PREFIX TARNEL_CROSS_ROOT)
set(CMAKE_C_COMPILER ${TARNEL_CROSS_PREFIX}gcc)
set(CMAKE_CXX_COMPILER ${TARNEL_CROSS_PREFIX}g++)

set(CMAKE_FIND_ROOT_PATH ${TARNEL_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TARNEL_QEMU NAMES qemu-mips-static qemu-mips)
if(TARNEL_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNEL_QEMU} -L ${TARNEL_CROSS_ROOT})
endif()
