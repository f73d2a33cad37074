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
    message(FATAL_ERROR "TARNEL_BRISOLT is '${TARNEL_BRISOLT}'; give device, standin or auto")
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
    if(BRISOLT_LIBRARY AND NOT EXISTS "${BRISOLT_LIBRARY}")
        message(FATAL_ERROR "BRISOLT_LIBRARY is ${BRISOLT_LIBRARY}, which does not exist")
    endif()
    if(BRISOLT_LIBRARY AND NOT _tarnel_brisolt_name MATCHES "^lib.+\\.so(\\.[0-9]+)*$")
        message(FATAL_ERROR
            "BRISOLT_LIBRARY is ${BRISOLT_LIBRARY}, which is not a shared library (lib<name>.so or "
            "lib<name>.so.<N>): a static library would be linked into tarnel, and the device's "
            "libbrisolt never loaded. Name the shared libbrisolt.so.")
    endif()
    if(NOT _tarnel_brisolt_given AND _tarnel_brisolt_name MATCHES "^libbrisolt\\.so\\.[0-9]$")
        file(GLOB _tarnel_majors RELATIVE "${_tarnel_brisolt_folder}"
             "${_tarnel_brisolt_folder}/libbrisolt.so.*")
        list(FILTER _tarnel_majors INCLUDE REGEX "^libbrisolt\\.so\\.[0-9]+$")
        list(LENGTH _tarnel_majors _tarnel_count)
        if(_tarnel_count GREATER 1)
            list(SORT _tarnel_majors)
            string(REPLACE ";" ", " _tarnel_majors "${_tarnel_majors}")
            unset(BRISOLT_LIBRARY CACHE) # so that configuring again stops here too
            message(FATAL_ERROR
                "TARNEL_BRISOLT=${TARNEL_BRISOLT}: ${_tarnel_brisolt_folder} holds no "
                "libbrisolt.so but several versions (${_tarnel_majors}). Stage the link "
                "libbrisolt.so to the one to use, or name it with "
                "-DBRISOLT_LIBRARY=${_tarnel_brisolt_folder}/libbrisolt.so.<N>.")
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
            string(CONCAT _tarnel_static_found
                   "Only the static ${_tarnel_static_brisolt} is there, which is refused: it would "
                   "be linked into tarnel, and the device's libbrisolt never loaded.")
        endif()
        unset(_tarnel_static_brisolt CACHE)
    endif()
    if(TARNEL_BRISOLT STREQUAL "device")
        # The places find_library searches, which are not the compiler's.
        set(_tarnel_where)
        foreach(_tarnel_folders CMAKE_LIBRARY_PATH CMAKE_PREFIX_PATH)
            if(${_tarnel_folders})
                string(REPLACE ";" ", " _tarnel_list "${${_tarnel_folders}}")
                string(APPEND _tarnel_where " ${_tarnel_folders} (${_tarnel_list}),")
            endif()
        endforeach()
        set(_tarnel_roots ${CMAKE_SYSROOT} ${CMAKE_FIND_ROOT_PATH})
        if(_tarnel_roots)
            string(REPLACE ";" ", " _tarnel_roots "${_tarnel_roots}")
            string(APPEND _tarnel_where
                   " below the find roots (${_tarnel_roots}) as CMake's find modes say,")
        endif()
        if(NOT CMAKE_CROSSCOMPILING)
            string(APPEND _tarnel_where " this machine's system library folders,")
        elseif(NOT _tarnel_roots)
            string(APPEND _tarnel_where " this machine's system library folders, as neither "
                          "CMAKE_SYSROOT nor CMAKE_FIND_ROOT_PATH names the target's,")
        endif()
        string(REGEX REPLACE ",$" "." _tarnel_where "${_tarnel_where}")
        if(_tarnel_static_found)
            string(APPEND _tarnel_static_found
                " The firmware's libbrisolt package must stage the shared library.")
        endif()
        message(FATAL_ERROR
            "TARNEL_BRISOLT=device: the device's libbrisolt.so was not found, nor one "
            "libbrisolt.so.<N> (0 to 9) alone. Looked in${_tarnel_where} ${_tarnel_static_found}\n"
            "Point at it with -DBRISOLT_LIBRARY=/path/to/libbrisolt.so, or at the file itself "
            "where a drop stages it under its full version alone (libbrisolt.so.1.0.0, say), which "
            "is not looked for; or build against the development stand-in with "
            "-DTARNEL_BRISOLT=standin (never for a device).")
    elseif(TARNEL_BRISOLT STREQUAL "auto")
        if(_tarnel_static_found)
            set(_tarnel_static_found " (${_tarnel_static_found})")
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
