# SPDX-License-Identifier: MIT
# Chooses the libbrisolt that tarnel links, as TARNEL_BRISOLT says, and names
# it tarnel::brisolt. TARNEL_LINKS_STANDIN tells the rest of the build which.
#   device   the device's library is required (the default when cross-compiling)
#   standin  the development stand-in in standins/brisolt/, never installed
#   auto     the device's library where found, the stand-in otherwise

include(${CMAKE_CURRENT_LIST_DIR}/ImportByName.cmake)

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
    # A path given as -DBRISOLT_LIBRARY=/path/libbrisolt.so is taken as it is.
    # The shared library only: a libbrisolt.a would be linked in, never loaded.
    find_library(BRISOLT_LIBRARY NAMES libbrisolt.so DOC "The device's multicast library, libbrisolt.so")
    if(BRISOLT_LIBRARY AND NOT EXISTS "${BRISOLT_LIBRARY}")
        message(FATAL_ERROR "BRISOLT_LIBRARY is ${BRISOLT_LIBRARY}, which does not exist")
    endif()
endif()

if(BRISOLT_LIBRARY AND NOT TARNEL_BRISOLT STREQUAL "standin")
    message(STATUS "libbrisolt: the device's, ${BRISOLT_LIBRARY}")
    tarnel_import_by_name(tarnel_device_brisolt "${BRISOLT_LIBRARY}")
    add_library(tarnel::brisolt ALIAS tarnel_device_brisolt)
    set(TARNEL_LINKS_STANDIN OFF)
elseif(TARNEL_BRISOLT STREQUAL "device")
    set(_tarnel_where "the compiler's library directories (${CMAKE_C_IMPLICIT_LINK_DIRECTORIES})")
    if(CMAKE_SYSROOT)
        string(APPEND _tarnel_where ", the sysroot ${CMAKE_SYSROOT}")
    endif()
    if(CMAKE_FIND_ROOT_PATH)
        string(APPEND _tarnel_where ", below CMAKE_FIND_ROOT_PATH (${CMAKE_FIND_ROOT_PATH})")
    endif()
    if(CMAKE_PREFIX_PATH OR CMAKE_LIBRARY_PATH)
        string(APPEND _tarnel_where ", CMAKE_PREFIX_PATH (${CMAKE_PREFIX_PATH}) and "
                                    "CMAKE_LIBRARY_PATH (${CMAKE_LIBRARY_PATH})")
    endif()
    if(NOT CMAKE_CROSSCOMPILING)
        string(APPEND _tarnel_where " and this machine's system library directories")
    endif()
    message(FATAL_ERROR
        "TARNEL_BRISOLT=device: the device's libbrisolt.so was not found. Looked in "
        "${_tarnel_where}.\n"
        "Point at it with -DBRISOLT_LIBRARY=/path/to/libbrisolt.so, or at the versioned file "
        "(-DBRISOLT_LIBRARY=/path/to/libbrisolt.so.1) where only that is there; or build "
        "against the development stand-in with -DTARNEL_BRISOLT=standin (never for a device).")
else()
    if(TARNEL_BRISOLT STREQUAL "auto")
        message(STATUS "libbrisolt: the device's was not found; linking the development stand-in")
    else()
        message(STATUS "libbrisolt: the development stand-in")
    endif()
    set(TARNEL_LINKS_STANDIN ON)
endif()

if(TARNEL_LINKS_STANDIN OR BUILD_TESTING)
    add_subdirectory(standins/brisolt)
endif()
if(TARNEL_LINKS_STANDIN)
    add_library(tarnel::brisolt ALIAS brisolt_standin)
endif()
