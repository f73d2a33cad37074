# SPDX-License-Identifier: MIT
# Hardening as firmware build systems apply it. Each measure is left out where
# the flags given by the build system already decide it.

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

# _FORTIFY_SOURCE needs an optimised build.
if(NOT _tarnel_given_flags MATCHES "_FORTIFY_SOURCE"
   AND (_tarnel_build_type MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$"
        OR _tarnel_given_flags MATCHES "(^| )-O([1-9sgz]|fast)?( |$)"))
    add_compile_definitions(_FORTIFY_SOURCE=2)
endif()

if(NOT _tarnel_given_link_flags MATCHES "relro")
    add_link_options(LINKER:-z,relro)
endif()
if(NOT _tarnel_given_link_flags MATCHES "-z,(now|lazy)")
    add_link_options(LINKER:-z,now)
endif()
