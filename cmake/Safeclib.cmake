# SPDX-License-Identifier: MIT
# Chooses the safeclib that tarnel links, as TARNEL_SAFECLIB says, and names it
# tarnel::safec.
#   system   the real library, found with pkg-config under either of its names:
#            libsafec (newer releases) or safec-<API version> such as safec-3.3
#            (older ones); libsafec where both are
#   standin  standins/safeclib/, for testing on a sysroot that has no safeclib;
#            never for a device, and never installed
include(${CMAKE_CURRENT_LIST_DIR}/ImportByName.cmake)

set(TARNEL_SAFECLIB system CACHE STRING
    "safeclib to link: system (pkg-config libsafec) or standin (tests only, never for a device)")
set_property(CACHE TARNEL_SAFECLIB PROPERTY STRINGS system standin)

# tarnel_safec_older_names(VAR): the safec-<version> modules that pkg-config
# sees, where it would look for libsafec, newest first.
function(tarnel_safec_older_names var)
    # The folders that pkg_search_module adds for CMAKE_PREFIX_PATH.
    set(_folders)
    if(NOT DEFINED PKG_CONFIG_USE_CMAKE_PREFIX_PATH OR PKG_CONFIG_USE_CMAKE_PREFIX_PATH)
        set(_prefixes)
        if(DEFINED CMAKE_PREFIX_PATH)
            list(APPEND _prefixes ${CMAKE_PREFIX_PATH})
        endif()
        if(DEFINED ENV{CMAKE_PREFIX_PATH})
            list(APPEND _prefixes $ENV{CMAKE_PREFIX_PATH})
        endif()
        foreach(_prefix IN LISTS _prefixes)
            if(CMAKE_LIBRARY_ARCHITECTURE)
                list(APPEND _folders "${_prefix}/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig")
            endif()
            list(APPEND _folders "${_prefix}/lib/pkgconfig" "${_prefix}/share/pkgconfig")
        endforeach()
    endif()
    if(DEFINED ENV{PKG_CONFIG_PATH})
        list(APPEND _folders "$ENV{PKG_CONFIG_PATH}")
    endif()
    string(REPLACE ";" ":" _path "${_folders}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${_path}"
                            ${PKG_CONFIG_EXECUTABLE} --list-all
                    OUTPUT_VARIABLE _modules ERROR_QUIET)
    string(REGEX MATCHALL "(^|\n)safec-[0-9][0-9.]*[ \t]" _found "${_modules}")
    set(_names)
    foreach(_name IN LISTS _found)
        string(STRIP "${_name}" _name)
        list(APPEND _names ${_name})
    endforeach()
    if(_names)
        list(SORT _names COMPARE NATURAL ORDER DESCENDING)
    endif()
    set(${var} ${_names} PARENT_SCOPE)
endfunction()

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
        tarnel_safec_older_names(_tarnel_safec_older)
        pkg_search_module(SAFEC IMPORTED_TARGET libsafec ${_tarnel_safec_older})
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
            "safeclib was not found under either of its pkg-config names, libsafec or "
            "safec-<version> (such as safec-3.3). Looked in ${_tarnel_pc_where}.\n"
            "Install it for the target (Debian: libsafec-dev), or point PKG_CONFIG_LIBDIR at the "
            "folder that holds its libsafec.pc or safec-<version>.pc.")
    endif()
    message(STATUS "safeclib: pkg-config module ${SAFEC_MODULE_NAME}, ${SAFEC_LINK_LIBRARIES}")
    # Its libraries linked by name (ImportByName.cmake), its headers and flags as
    # pkg-config gives them.
    add_library(tarnel_system_safec INTERFACE IMPORTED)
    foreach(_tarnel_property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_OPTIONS
                             INTERFACE_LINK_OPTIONS)
        get_target_property(_tarnel_value PkgConfig::SAFEC ${_tarnel_property})
        if(_tarnel_value)
            set_property(TARGET tarnel_system_safec PROPERTY ${_tarnel_property} "${_tarnel_value}")
        endif()
    endforeach()
    set(_tarnel_count 0)
    foreach(_tarnel_library IN LISTS SAFEC_LINK_LIBRARIES)
        if(IS_ABSOLUTE "${_tarnel_library}")
            tarnel_import_by_name(tarnel_system_safec_${_tarnel_count} "${_tarnel_library}")
            set(_tarnel_library tarnel_system_safec_${_tarnel_count})
            math(EXPR _tarnel_count "${_tarnel_count} + 1")
        endif()
        set_property(TARGET tarnel_system_safec APPEND PROPERTY
            INTERFACE_LINK_LIBRARIES ${_tarnel_library})
    endforeach()
endif()

# Built for the tests too, which compare it with the real library.
if(TARNEL_SAFECLIB STREQUAL "standin" OR BUILD_TESTING)
    if(NOT TARNEL_SAFECLIB_INCLUDE_DIR)
        set(TARNEL_SAFECLIB_INCLUDE_DIR ${SAFEC_INCLUDE_DIRS})
    endif()
    add_subdirectory(standins/safeclib)
endif()
if(TARNEL_SAFECLIB STREQUAL "standin")
    add_library(tarnel::safec ALIAS safeclib_standin)
else()
    add_library(tarnel::safec ALIAS tarnel_system_safec)
endif()
