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
    message(FATAL_ERROR "TARNEL_SAFECLIB is '${TARNEL_SAFECLIB}', which is not one of its values.\n"
                        "Give system or standin.")
endif()

if(TARNEL_SAFECLIB STREQUAL "standin")
    # safeclib's headers are the same for every target; the build machine's serve.
    find_path(TARNEL_SAFECLIB_INCLUDE_DIR safe_mem_lib.h PATH_SUFFIXES safeclib
              NO_CMAKE_FIND_ROOT_PATH DOC "safeclib's headers, for its stand-in")
    if(NOT TARNEL_SAFECLIB_INCLUDE_DIR)
        message(FATAL_ERROR "safeclib's headers, for its stand-in, were not found.\n"
                            "Install them (Debian: libsafec-dev), or name their folder with "
                            "-DTARNEL_SAFECLIB_INCLUDE_DIR=.")
    endif()
    message(STATUS "safeclib: the test stand-in, with the headers in ${TARNEL_SAFECLIB_INCLUDE_DIR}")
else()
    # Newer releases (Debian's, Buildroot's) install libsafec.pc; older ones
    # safec-<API version>.pc.
    set(_tarnel_safec_names libsafec safec-3.7 safec-3.6 safec-3.5 safec-3.4 safec-3.3 safec-3.2)
    find_package(PkgConfig)
    if(NOT PKG_CONFIG_FOUND)
        # FindPkgConfig empties the variable of a pkg-config that does not run;
        # the cache keeps the one named.
        string(CONCAT _tarnel_where "Looked for pkg-config and pkgconf in:\n"
                      "  ENV{PKG_CONFIG}, ENV{PATH} and CMAKE_SYSTEM_PREFIX_PATH")
        if(NOT "$CACHE{PKG_CONFIG_EXECUTABLE}" MATCHES "^(.*-NOTFOUND)?$")
            set(_tarnel_where "Tried:\n  PKG_CONFIG_EXECUTABLE: $CACHE{PKG_CONFIG_EXECUTABLE}")
        endif()
        message(FATAL_ERROR "pkg-config, with which safeclib is found, was not found.\n"
                            "Install it (Debian: pkg-config), or name it with "
                            "-DPKG_CONFIG_EXECUTABLE=.\n"
                            "${_tarnel_where}")
    endif()
    pkg_search_module(SAFEC IMPORTED_TARGET GLOBAL ${_tarnel_safec_names})
    if(NOT SAFEC_FOUND)
        # Where pkg-config looked, in its order: PKG_CONFIG_PATH, with the
        # pkgconfig folders below CMAKE_PREFIX_PATH that FindPkgConfig adds
        # to it, then PKG_CONFIG_LIBDIR or else pkg-config's own folders.
        set(_tarnel_where)
        if(NOT "$ENV{PKG_CONFIG_PATH}" STREQUAL "")
            string(APPEND _tarnel_where "\n  ENV{PKG_CONFIG_PATH}: $ENV{PKG_CONFIG_PATH}")
        endif()
        if(NOT DEFINED PKG_CONFIG_USE_CMAKE_PREFIX_PATH OR PKG_CONFIG_USE_CMAKE_PREFIX_PATH)
            if(NOT "${CMAKE_PREFIX_PATH}" STREQUAL "")
                string(APPEND _tarnel_where "\n  CMAKE_PREFIX_PATH: ${CMAKE_PREFIX_PATH}")
            endif()
            if(NOT "$ENV{CMAKE_PREFIX_PATH}" STREQUAL "")
                string(APPEND _tarnel_where "\n  ENV{CMAKE_PREFIX_PATH}: $ENV{CMAKE_PREFIX_PATH}")
            endif()
        endif()
        if(DEFINED ENV{PKG_CONFIG_LIBDIR})
            string(APPEND _tarnel_where "\n  ENV{PKG_CONFIG_LIBDIR}: $ENV{PKG_CONFIG_LIBDIR}")
        else()
            execute_process(COMMAND "${PKG_CONFIG_EXECUTABLE}" --variable pc_path pkg-config
                            OUTPUT_VARIABLE _tarnel_pc_path OUTPUT_STRIP_TRAILING_WHITESPACE)
            string(APPEND _tarnel_where "\n  pkg-config's own: ${_tarnel_pc_path}")
        endif()
        list(GET _tarnel_safec_names 1 _tarnel_newest)
        list(GET _tarnel_safec_names -1 _tarnel_oldest)
        # Debian's package is the build machine's; a target's comes with its firmware.
        if(CMAKE_CROSSCOMPILING)
            string(CONCAT _tarnel_todo "Stage it for the target, with PKG_CONFIG_LIBDIR and "
                          "PKG_CONFIG_SYSROOT_DIR.")
        else()
            string(CONCAT _tarnel_todo "Install it (Debian: libsafec-dev) or add its .pc folder to "
                          "PKG_CONFIG_PATH.")
        endif()
        message(FATAL_ERROR
            "safeclib was not found (pkg-config module libsafec or safec-<version>).\n"
            "${_tarnel_todo}\n"
            "pkg-config looked for libsafec, then ${_tarnel_newest} down to ${_tarnel_oldest}, "
            "in:${_tarnel_where}")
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
            set(_tarnel_listed)
            foreach(_tarnel_name CMAKE_FIND_ROOT_PATH CMAKE_SYSROOT)
                if(NOT "${${_tarnel_name}}" STREQUAL "")
                    string(APPEND _tarnel_listed "\n  ${_tarnel_name}: ${${_tarnel_name}}")
                endif()
            endforeach()
            message(FATAL_ERROR
                "pkg-config gives a safeclib outside the target's find roots: refused.\n"
                "Point PKG_CONFIG_LIBDIR and PKG_CONFIG_SYSROOT_DIR at the target's folders.\n"
                "  pkg-config module ${SAFEC_MODULE_NAME}: ${_tarnel_outside}"
                "${_tarnel_listed}")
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
