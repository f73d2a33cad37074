# SPDX-License-Identifier: MIT
# Hardening as firmware build systems apply it. Each measure is left out where
# the build system has already decided it: in the flags it gives, in any of
# their spellings, or in what its compiler defines by itself.

string(TOUPPER "${CMAKE_BUILD_TYPE}" _tarnel_build_type)
set(_tarnel_given_flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS_${_tarnel_build_type}} ${CMAKE_CXX_FLAGS_${_tarnel_build_type}}")
set(_tarnel_given_link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${_tarnel_build_type}}")

if(NOT DEFINED CMAKE_POSITION_INDEPENDENT_CODE)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)

if(NOT _tarnel_given_flags MATCHES "-f(no-)?stack-protector")
    add_compile_options(-fstack-protector-strong)
endif()

# _FORTIFY_SOURCE needs an optimised build. A compiler that defines it itself
# (Ubuntu's gcc does, when optimising) must not get a second definition.
if(NOT _tarnel_given_flags MATCHES "_FORTIFY_SOURCE"
   AND (_tarnel_build_type MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$"
        OR _tarnel_given_flags MATCHES "(^| )-O([1-9sgz]|fast)?( |$)"))
    include(CheckCSourceCompiles)
    include(CheckCXXSourceCompiles)
    set(_tarnel_defined_check "#ifndef _FORTIFY_SOURCE\n#error not defined\n#endif\nint main(void) { return 0; }\n")
    set(CMAKE_REQUIRED_FLAGS "${CMAKE_C_FLAGS_${_tarnel_build_type}}")
    check_c_source_compiles("${_tarnel_defined_check}" TARNEL_C_COMPILER_DEFINES_FORTIFY)
    set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_FLAGS_${_tarnel_build_type}}")
    check_cxx_source_compiles("${_tarnel_defined_check}" TARNEL_CXX_COMPILER_DEFINES_FORTIFY)
    unset(CMAKE_REQUIRED_FLAGS)
    if(NOT TARNEL_C_COMPILER_DEFINES_FORTIFY AND NOT TARNEL_CXX_COMPILER_DEFINES_FORTIFY)
        add_compile_definitions(_FORTIFY_SOURCE=2)
    endif()
endif()

# RELRO and immediate binding go together: a builder who chose either, in any
# spelling (-Wl,-z,now, -Wl,-znow, -z now, and the relro, norelro and lazy
# forms), gets neither added.
set(TARNEL_ADDS_RELRO_NOW OFF)
if(NOT _tarnel_given_link_flags MATCHES "-z[, ]*(-Wl,)?(now|lazy|relro|norelro)")
    add_link_options(LINKER:-z,relro LINKER:-z,now)
    set(TARNEL_ADDS_RELRO_NOW ON)
endif()
