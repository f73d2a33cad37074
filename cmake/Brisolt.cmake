# SPDX-License-Identifier: MIT
# Chooses the libbrisolt that tarnel links, as TARNEL_BRISOLT says, names it
# tarnel::brisolt and sets TARNEL_LINKS_STANDIN to whether it is the stand-in.
#   device   the device's library is required (the default when cross-compiling)
#   standin  the development stand-in in standins/brisolt/, never installed
#   auto     the device's library where found, the stand-in otherwise
# How a firmware stages the device's: README, "What the firmware's libbrisolt
# package must provide".

if(CMAKE_CROSSCOMPILING)
    set(_tarnel_brisolt_default device)
else()
    set(_tarnel_brisolt_default auto)
endif()
set(TARNEL_BRISOLT ${_tarnel_brisolt_default} CACHE STRING
    "libbrisolt to link: device (required), standin (development), auto (device where found)")
set_property(CACHE TARNEL_BRISOLT PROPERTY STRINGS device standin auto)

if(NOT TARNEL_BRISOLT MATCHES "^(device|standin|auto)$")
    message(FATAL_ERROR "TARNEL_BRISOLT is '${TARNEL_BRISOLT}', which is not one of its values.\n"
                        "Give device, standin or auto.")
endif()

if(NOT TARNEL_BRISOLT STREQUAL "standin")
    # The shared library only, never a libbrisolt.a, which would be linked into
    # tarnel instead of the device's being loaded. A versioned file is taken
    # where no libbrisolt.so link is staged beside it, if it is the only one.
    set(_tarnel_versioned_names)
    foreach(_tarnel_major RANGE 9)
        list(APPEND _tarnel_versioned_names libbrisolt.so.${_tarnel_major})
    endforeach()
    set(_tarnel_brisolt_given)
    if(DEFINED BRISOLT_LIBRARY)
        set(_tarnel_brisolt_given "${BRISOLT_LIBRARY}")
    endif()
    find_library(BRISOLT_LIBRARY NAMES libbrisolt.so ${_tarnel_versioned_names}
                 DOC "The device's multicast library, libbrisolt.so")
    get_filename_component(_tarnel_brisolt_name "${BRISOLT_LIBRARY}" NAME)
    get_filename_component(_tarnel_brisolt_folder "${BRISOLT_LIBRARY}" DIRECTORY)
    # A message's paths stand on lines of their own, which CMake never breaks.
    if(BRISOLT_LIBRARY AND NOT EXISTS "${BRISOLT_LIBRARY}")
        message(FATAL_ERROR "BRISOLT_LIBRARY names a file that does not exist.\n"
                            "Name the device's libbrisolt.so by a path that exists.\n"
                            "  BRISOLT_LIBRARY: ${BRISOLT_LIBRARY}")
    endif()
    if(BRISOLT_LIBRARY AND NOT _tarnel_brisolt_name MATCHES "^lib.+\\.so(\\.[0-9]+)*$")
        message(FATAL_ERROR
            "BRISOLT_LIBRARY names no shared library (lib*.so, lib*.so.<N>): refused.\n"
            "Name the shared libbrisolt.so; a static one would be linked into tarnel.\n"
            "  BRISOLT_LIBRARY: ${BRISOLT_LIBRARY}")
    endif()
    if(NOT _tarnel_brisolt_given AND _tarnel_brisolt_name MATCHES "^libbrisolt\\.so\\.[0-9]$")
        # The majors alone: libbrisolt.so.1 and its libbrisolt.so.1.0.0 are one.
        file(GLOB _tarnel_majors "${_tarnel_brisolt_folder}/libbrisolt.so.*")
        list(FILTER _tarnel_majors INCLUDE REGEX "/libbrisolt\\.so\\.[0-9]+$")
        list(LENGTH _tarnel_majors _tarnel_count)
        if(_tarnel_count GREATER 1)
            list(SORT _tarnel_majors)
            string(REPLACE ";" "\n  " _tarnel_majors "${_tarnel_majors}")
            unset(BRISOLT_LIBRARY CACHE) # so that configuring again stops here too
            message(FATAL_ERROR
                "Several versions of libbrisolt were found, and no libbrisolt.so link.\n"
                "Link libbrisolt.so to the one to use, or name it with -DBRISOLT_LIBRARY=.\n"
                "  ${_tarnel_majors}")
        endif()
    endif()
endif()

if(BRISOLT_LIBRARY AND NOT TARNEL_BRISOLT STREQUAL "standin")
    if(NOT EXISTS "${_tarnel_brisolt_folder}/libbrisolt.so")
        message(STATUS "libbrisolt: the device's, ${BRISOLT_LIBRARY} (no libbrisolt.so beside it)")
    else()
        message(STATUS "libbrisolt: the device's, ${BRISOLT_LIBRARY}")
    endif()
    # Linked by name from its folder, never by its path: tarnel then needs it
    # by its SONAME or, for a library that has none (common for a vendor's
    # lib*.so), by its file name, and never by a path of the build machine.
    if(_tarnel_brisolt_name MATCHES "^lib.+\\.so$")
        add_library(tarnel_device_brisolt SHARED IMPORTED)
        set_target_properties(tarnel_device_brisolt PROPERTIES
            IMPORTED_LOCATION "${BRISOLT_LIBRARY}" IMPORTED_NO_SONAME TRUE)
    else()
        add_library(tarnel_device_brisolt INTERFACE IMPORTED)
        set_target_properties(tarnel_device_brisolt PROPERTIES
            INTERFACE_LINK_DIRECTORIES "${_tarnel_brisolt_folder}"
            INTERFACE_LINK_LIBRARIES "-l:${_tarnel_brisolt_name}"
            INTERFACE_LINK_DEPENDS "${BRISOLT_LIBRARY}")
    endif()
    add_library(tarnel::brisolt ALIAS tarnel_device_brisolt)
    set(TARNEL_LINKS_STANDIN OFF)
else()
    # Not found. A static libbrisolt.a there is said to be refused.
    set(_tarnel_static_found)
    if(NOT TARNEL_BRISOLT STREQUAL "standin")
        find_library(_tarnel_static_brisolt NAMES libbrisolt.a)
        if(_tarnel_static_brisolt)
            set(_tarnel_static_found "${_tarnel_static_brisolt}")
        endif()
        unset(_tarnel_static_brisolt CACHE)
    endif()
    if(TARNEL_BRISOLT STREQUAL "device")
        # Where find_library looked, in its order: the variables that name
        # places, then the system's; each below the find roots, as their mode
        # says. Never the compiler's folders, which it does not read.
        set(_tarnel_where)
        foreach(_tarnel_name CMAKE_PREFIX_PATH CMAKE_LIBRARY_PATH)
            if(NOT "${${_tarnel_name}}" STREQUAL "")
                string(APPEND _tarnel_where "\n  ${_tarnel_name}: ${${_tarnel_name}}")
            endif()
        endforeach()
        foreach(_tarnel_name CMAKE_PREFIX_PATH CMAKE_LIBRARY_PATH LIB)
            if(NOT "$ENV{${_tarnel_name}}" STREQUAL "")
                string(APPEND _tarnel_where "\n  ENV{${_tarnel_name}}: $ENV{${_tarnel_name}}")
            endif()
        endforeach()
        string(APPEND _tarnel_where
               "\n  ENV{PATH}, CMAKE_SYSTEM_PREFIX_PATH and CMAKE_SYSTEM_LIBRARY_PATH")
        set(_tarnel_roots)
        foreach(_tarnel_name CMAKE_FIND_ROOT_PATH CMAKE_STAGING_PREFIX CMAKE_SYSROOT)
            if(NOT "${${_tarnel_name}}" STREQUAL "")
                string(APPEND _tarnel_roots "\n  ${_tarnel_name}: ${${_tarnel_name}}")
            endif()
        endforeach()
        if(_tarnel_roots AND CMAKE_FIND_ROOT_PATH_MODE_LIBRARY STREQUAL "ONLY")
            string(APPEND _tarnel_where "\neach below the find roots, and nowhere else:")
        elseif(_tarnel_roots AND NOT CMAKE_FIND_ROOT_PATH_MODE_LIBRARY STREQUAL "NEVER")
            string(APPEND _tarnel_where "\neach below the find roots first, then as given:")
        else()
            set(_tarnel_roots) # not searched
        endif()
        string(APPEND _tarnel_where "${_tarnel_roots}")
        set(_tarnel_refused)
        if(_tarnel_static_found)
            set(_tarnel_todo "Stage the shared libbrisolt.so, or name it with -DBRISOLT_LIBRARY=.")
            set(_tarnel_refused
                "Refused, as it would be linked into tarnel:\n  ${_tarnel_static_found}\n")
        elseif(CMAKE_CROSSCOMPILING AND NOT _tarnel_roots)
            string(CONCAT _tarnel_todo "Name the target's root (-DCMAKE_SYSROOT=) or library "
                          "(-DBRISOLT_LIBRARY=).")
        else()
            string(CONCAT _tarnel_todo "Name it with -DBRISOLT_LIBRARY=/path/to/libbrisolt.so "
                          "(or .so.1.0.0).")
        endif()
        message(FATAL_ERROR "The device's libbrisolt.so was not found (TARNEL_BRISOLT=device).\n"
                            "${_tarnel_todo}\n${_tarnel_refused}"
                            "Looked for libbrisolt.so, or one libbrisolt.so.<N> (0 to 9), in:"
                            "${_tarnel_where}")
    elseif(TARNEL_BRISOLT STREQUAL "auto")
        if(_tarnel_static_found)
            set(_tarnel_static_found ", only the static ${_tarnel_static_found}, refused")
        endif()
        message(STATUS "libbrisolt: the device's was not found${_tarnel_static_found}; linking the "
                       "development stand-in")
    else()
        message(STATUS "libbrisolt: the development stand-in")
    endif()
    set(TARNEL_LINKS_STANDIN ON)
endif()

if(TARNEL_LINKS_STANDIN)
    # brisolt_standin is made in standins/, which is added after the choices.
    add_library(tarnel_standin_brisolt INTERFACE)
    target_link_libraries(tarnel_standin_brisolt INTERFACE brisolt_standin)
    add_library(tarnel::brisolt ALIAS tarnel_standin_brisolt)
endif()
