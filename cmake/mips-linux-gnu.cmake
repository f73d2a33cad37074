# SPDX-License-Identifier: MIT
# Cross build for 32-bit big-endian MIPS (MIPS32 release 2) Linux.
#
# With Debian's cross compilers (g++-mips-linux-gnu) it needs nothing more:
# libraries are looked up in Debian's MIPS folders, and the tests run under
# qemu-mips-static with /usr/mips-linux-gnu as the target's root.
#
# With a firmware SDK, name its compilers' prefix (found on PATH, or give the
# full path), its ABI flags, and the staging folder that holds the target's
# libraries; the SDK's compilers bring their own sysroot with the C library:
#   -DTARNEL_CROSS_PREFIX=mips-openwrt-linux-musl-
#   -DTARNEL_TARGET_FLAGS="-march=mips32r2 -msoft-float"
#   -DTARNEL_STAGING_DIR=/path/to/sdk/staging_dir/target-mips_24kc_musl
# Libraries and headers are then looked up only there, and pkg-config looks
# only there (PKG_CONFIG_SYSROOT_DIR and PKG_CONFIG_LIBDIR, unless set in the
# environment). CMAKE_SYSROOT is for a sysroot that holds the C library too.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips)

set(TARNEL_CROSS_PREFIX "mips-linux-gnu-" CACHE STRING "Prefix of the cross compilers' names")
set(TARNEL_TARGET_FLAGS "-march=mips32r2" CACHE STRING "Flags that select the target's ABI")
set(TARNEL_STAGING_DIR "" CACHE PATH "Where a firmware SDK stages the target's libraries")
set(CMAKE_C_COMPILER ${TARNEL_CROSS_PREFIX}gcc)
set(CMAKE_CXX_COMPILER ${TARNEL_CROSS_PREFIX}g++)

# The builder's flags (CFLAGS, CXXFLAGS, or CMAKE_<LANG>_FLAGS given on the
# command line) come first and keep their choices: a CPU flag of
# TARNEL_TARGET_FLAGS (-march=, -mips<N>) is added only where they have none,
# and -EB only where they choose no byte order.
function(_tarnel_target_flags var given)
    set(_cpu "(^| )-(march=|mips[0-9])")
    set(_order "(^| )-(EB|EL|meb|mel)( |$)")
    set(_flags)
    separate_arguments(_words UNIX_COMMAND "${TARNEL_TARGET_FLAGS}")
    foreach(_word IN LISTS _words)
        if(" ${_word}" MATCHES "${_cpu}" AND " ${given}" MATCHES "${_cpu}")
            continue()
        endif()
        if(" ${_word}" MATCHES "${_order}" AND " ${given}" MATCHES "${_order}")
            continue()
        endif()
        list(APPEND _flags ${_word})
    endforeach()
    string(REPLACE ";" " " _flags "${_flags}")
    if(NOT " ${given} ${_flags} " MATCHES "${_order}")
        string(APPEND _flags " -EB")
    endif()
    string(STRIP "${_flags}" _flags)
    set(${var} "${_flags}" PARENT_SCOPE)
endfunction()
foreach(_tarnel_language C CXX)
    set(_tarnel_given)
    if(DEFINED ENV{${_tarnel_language}FLAGS})
        set(_tarnel_given "$ENV{${_tarnel_language}FLAGS}")
    endif()
    if(DEFINED CMAKE_${_tarnel_language}_FLAGS)
        string(APPEND _tarnel_given " ${CMAKE_${_tarnel_language}_FLAGS}")
    endif()
    _tarnel_target_flags(CMAKE_${_tarnel_language}_FLAGS_INIT "${_tarnel_given}")
endforeach()

if(TARNEL_STAGING_DIR)
    set(_tarnel_library_root ${TARNEL_STAGING_DIR})
elseif(CMAKE_SYSROOT)
    set(_tarnel_library_root ${CMAKE_SYSROOT})
else()
    set(_tarnel_library_root /usr/mips-linux-gnu) # Debian's cross libraries
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${_tarnel_library_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Never the build machine's own .pc files.
if(TARNEL_STAGING_DIR OR CMAKE_SYSROOT)
    if(NOT DEFINED ENV{PKG_CONFIG_SYSROOT_DIR})
        set(ENV{PKG_CONFIG_SYSROOT_DIR} ${_tarnel_library_root})
    endif()
    if(NOT DEFINED ENV{PKG_CONFIG_LIBDIR})
        set(ENV{PKG_CONFIG_LIBDIR}
            "${_tarnel_library_root}/usr/lib/pkgconfig:${_tarnel_library_root}/usr/share/pkgconfig")
    endif()
elseif(NOT DEFINED ENV{PKG_CONFIG_LIBDIR})
    set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/mips-linux-gnu/pkgconfig:/usr/mips-linux-gnu/lib/pkgconfig")
endif()

# The tests run under qemu, with the target's C library as its root; a
# staging folder holds none.
find_program(TARNEL_QEMU NAMES qemu-mips-static qemu-mips)
if(TARNEL_QEMU AND NOT TARNEL_STAGING_DIR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNEL_QEMU} -L ${_tarnel_library_root})
endif()
