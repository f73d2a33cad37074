# SPDX-License-Identifier: MIT
# Chooses the safeclib that tarnel links, as TARNEL_SAFECLIB says, and names it
# tarnel::safec.
#   system   the real library, found with pkg-config (libsafec)
#   standin  safeclib_standin/, for testing on a sysroot that has no safeclib;
#            never for a device, and never installed

if(NOT TARNEL_SAFECLIB MATCHES "^(system|standin)$")
    message(FATAL_ERROR "TARNEL_SAFECLIB is '${TARNEL_SAFECLIB}'; give system or standin")
endif()

if(TARNEL_SAFECLIB STREQUAL "standin")
    if(NOT TARNEL_LINKS_STANDIN)
        message(FATAL_ERROR "TARNEL_SAFECLIB=standin goes only with the stand-in of libbrisolt "
                            "(-DTARNEL_BRISOLT=standin): no tarnel for a device is ever linked "
                            "against the test stand-in of safeclib")
    endif()
    # safeclib's headers are the same for every target; the build machine's serve.
    find_path(TARNEL_SAFECLIB_INCLUDE_DIR safe_mem_lib.h PATH_SUFFIXES safeclib
              NO_CMAKE_FIND_ROOT_PATH DOC "safeclib's headers, for its stand-in")
    if(NOT TARNEL_SAFECLIB_INCLUDE_DIR)
        message(FATAL_ERROR "TARNEL_SAFECLIB=standin needs safeclib's headers (Debian: "
                            "libsafec-dev); name their folder with -DTARNEL_SAFECLIB_INCLUDE_DIR=")
    endif()
    message(STATUS "safeclib: the test stand-in, with the headers in ${TARNEL_SAFECLIB_INCLUDE_DIR}")
else()
    find_package(PkgConfig)
    if(PKG_CONFIG_FOUND)
        pkg_check_modules(SAFEC IMPORTED_TARGET libsafec)
    endif()
    if(NOT SAFEC_FOUND)
        set(_tarnel_pc_where "PKG_CONFIG_LIBDIR=$ENV{PKG_CONFIG_LIBDIR}")
        if(NOT DEFINED ENV{PKG_CONFIG_LIBDIR})
            set(_tarnel_pc_where "pkg-config's own folders")
        endif()
        if(DEFINED ENV{PKG_CONFIG_PATH})
            string(APPEND _tarnel_pc_where ", PKG_CONFIG_PATH=$ENV{PKG_CONFIG_PATH}")
        endif()
        if(DEFINED ENV{PKG_CONFIG_SYSROOT_DIR})
            string(APPEND _tarnel_pc_where ", PKG_CONFIG_SYSROOT_DIR=$ENV{PKG_CONFIG_SYSROOT_DIR}")
        endif()
        if(NOT PKG_CONFIG_FOUND)
            set(_tarnel_pc_where "nowhere: pkg-config was not found")
        endif()
        message(FATAL_ERROR
            "safeclib (pkg-config module libsafec) was not found. Looked in ${_tarnel_pc_where}.\n"
            "Install it for the target (Debian: libsafec-dev), or point PKG_CONFIG_LIBDIR at the "
            "folder that holds its libsafec.pc.")
    endif()
endif()

# Built for the tests too, which compare it with the real library.
if(TARNEL_SAFECLIB STREQUAL "standin" OR BUILD_TESTING)
    if(NOT TARNEL_SAFECLIB_INCLUDE_DIR)
        set(TARNEL_SAFECLIB_INCLUDE_DIR ${SAFEC_INCLUDE_DIRS})
    endif()
    add_subdirectory(safeclib_standin)
endif()
if(TARNEL_SAFECLIB STREQUAL "standin")
    add_library(tarnel::safec ALIAS safeclib_standin)
else()
    add_library(tarnel::safec ALIAS PkgConfig::SAFEC)
endif()
