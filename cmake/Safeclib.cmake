# SPDX-License-Identifier: MIT
# Chooses the safeclib that tarnel links, as TARNEL_SAFECLIB says, names it
# tarnel::safec, and sets TARNEL_SAFECLIB_INCLUDE_DIR to its headers, which the
# stand-in builds with too.
#   system   the real library, through pkg-config
#   standin  standins/safeclib/, for testing on a sysroot that has no safeclib;
#            never for a device, and never installed

set(TARNEL_SAFECLIB system CACHE STRING
    "safeclib to link: system (pkg-config libsafec) or standin (tests only, never for a device)")
set_property(CACHE TARNEL_SAFECLIB PROPERTY STRINGS system standin)

if(NOT TARNEL_SAFECLIB MATCHES "^(system|standin)$")
    message(FATAL_ERROR "TARNEL_SAFECLIB is '${TARNEL_SAFECLIB}'; give system or standin")
endif()

if(TARNEL_SAFECLIB STREQUAL "standin")
    # safeclib's headers are the same for every target; the build machine's serve.
    find_path(TARNEL_SAFECLIB_INCLUDE_DIR safe_mem_lib.h PATH_SUFFIXES safeclib
              NO_CMAKE_FIND_ROOT_PATH DOC "safeclib's headers, for its stand-in")
    if(NOT TARNEL_SAFECLIB_INCLUDE_DIR)
        message(FATAL_ERROR "TARNEL_SAFECLIB=standin needs safeclib's headers (Debian: "
                            "libsafec-dev); name their folder with -DTARNEL_SAFECLIB_INCLUDE_DIR=")
    endif()
    message(STATUS "safeclib: the test stand-in, with the headers in ${TARNEL_SAFECLIB_INCLUDE_DIR}")
else()
    # Newer releases (Debian's, Buildroot's) install libsafec.pc; older ones
    # safec-<API version>.pc.
    set(_tarnel_safec_names libsafec safec-3.7 safec-3.6 safec-3.5 safec-3.4 safec-3.3 safec-3.2)
    find_package(PkgConfig)
    if(NOT PKG_CONFIG_FOUND)
        message(FATAL_ERROR "safeclib is found with pkg-config, which was not found: install it "
                            "(Debian: pkg-config), or name it with -DPKG_CONFIG_EXECUTABLE=")
    endif()
    pkg_search_module(SAFEC IMPORTED_TARGET GLOBAL ${_tarnel_safec_names})
    if(NOT SAFEC_FOUND)
        set(_tarnel_pc_where "PKG_CONFIG_LIBDIR=$ENV{PKG_CONFIG_LIBDIR}")
        if(NOT DEFINED ENV{PKG_CONFIG_LIBDIR})
            set(_tarnel_pc_where "pkg-config's own folders")
        endif()
        if(DEFINED ENV{PKG_CONFIG_PATH})
            string(APPEND _tarnel_pc_where ", PKG_CONFIG_PATH=$ENV{PKG_CONFIG_PATH}")
        endif()
        if(DEFINED ENV{PKG_CONFIG_SYSROOT_DIR})
            string(APPEND _tarnel_pc_where " (with PKG_CONFIG_SYSROOT_DIR=$ENV{PKG_CONFIG_SYSROOT_DIR})")
        endif()
        string(REPLACE ";" ", " _tarnel_safec_names "${_tarnel_safec_names}")
        # Debian's package is the build machine's; a target's comes with its firmware.
        if(CMAKE_CROSSCOMPILING)
            string(CONCAT _tarnel_safec_hint "Stage it for the target, point PKG_CONFIG_LIBDIR at "
                          "the folder that holds its .pc file, and PKG_CONFIG_SYSROOT_DIR at the "
                          "target's root.")
        else()
            string(CONCAT _tarnel_safec_hint "Install it (Debian: libsafec-dev), or point "
                          "PKG_CONFIG_LIBDIR at the folder that holds its .pc file.")
        endif()
        message(FATAL_ERROR
            "safeclib was not found under either of its pkg-config names, libsafec or "
            "safec-<version> (such as safec-3.3): looked for ${_tarnel_safec_names} in "
            "${_tarnel_pc_where}.\n"
            "${_tarnel_safec_hint}")
    endif()
    # Cross-compiling, a path outside the target's roots, or a bare name that
    # find_library found nowhere, comes from this machine's .pc file: the link
    # would fail late ("cannot find -lsafec") or take this machine's library.
    set(_tarnel_roots)
    foreach(_tarnel_root IN LISTS CMAKE_SYSROOT CMAKE_FIND_ROOT_PATH) # either may be unset
        list(APPEND _tarnel_roots "${_tarnel_root}")
    endforeach()
    if(CMAKE_CROSSCOMPILING AND _tarnel_roots)
        set(_tarnel_outside)
        foreach(_tarnel_library IN LISTS SAFEC_LINK_LIBRARIES)
            if(NOT _tarnel_library MATCHES "(^|/)(lib)?safec[^/]*$")
                continue()
            endif()
            set(_tarnel_below_root OFF)
            foreach(_tarnel_root IN LISTS _tarnel_roots)
                string(REGEX REPLACE "/+$" "" _tarnel_root "${_tarnel_root}")
                string(FIND "${_tarnel_library}" "${_tarnel_root}/" _tarnel_at)
                if(_tarnel_at EQUAL 0)
                    set(_tarnel_below_root ON)
                endif()
            endforeach()
            if(NOT _tarnel_below_root)
                if(NOT _tarnel_library MATCHES "/")
                    set(_tarnel_library "-l${_tarnel_library}")
                endif()
                list(APPEND _tarnel_outside "${_tarnel_library}")
            endif()
        endforeach()
        if(_tarnel_outside)
            string(REPLACE ";" ", " _tarnel_outside "${_tarnel_outside}")
            string(REPLACE ";" ", " _tarnel_roots "${_tarnel_roots}")
            message(FATAL_ERROR
                "TARNEL_SAFECLIB=system: pkg-config module ${SAFEC_MODULE_NAME} gives "
                "${_tarnel_outside}, which is not below the target's find roots "
                "(${_tarnel_roots}): pkg-config read this machine's .pc file, or one whose "
                "folders are not the target's.\n"
                "Point PKG_CONFIG_LIBDIR at the folder that holds the target's .pc files, and "
                "PKG_CONFIG_SYSROOT_DIR at the target's root.")
        endif()
    endif()
    message(STATUS "safeclib: pkg-config module ${SAFEC_MODULE_NAME}, ${SAFEC_LINK_LIBRARIES}")
endif()

if(TARNEL_SAFECLIB STREQUAL "standin")
    # safeclib_standin is made in standins/, which is added after the choices.
    add_library(tarnel_standin_safec INTERFACE)
    target_link_libraries(tarnel_standin_safec INTERFACE safeclib_standin)
    add_library(tarnel::safec ALIAS tarnel_standin_safec)
else()
    set(TARNEL_SAFECLIB_INCLUDE_DIR ${SAFEC_INCLUDE_DIRS})
    add_library(tarnel::safec ALIAS PkgConfig::SAFEC)
endif()
