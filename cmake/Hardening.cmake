# SPDX-License-Identifier: MIT
# Hardening for a build that no firmware tree hardens: PIE, full RELRO, a
# stack protector and _FORTIFY_SOURCE, as OpenWrt and Buildroot apply them.
# tarnel's targets get it by linking tarnel_hardening. Each measure is left
# out where the builder has already decided it, for each language on its own:
# in the flags it gives, in any of their spellings, or in what its compiler
# defines by itself.
#
# Which of the builder's settings decide each measure:
#   PIE                CMAKE_POSITION_INDEPENDENT_CODE
#   stack protector    -fstack-protector, -fstack-protector-*, -fno-stack-protector
#                      in that language's flags
#   _FORTIFY_SOURCE    -D_FORTIFY_SOURCE… or -U_FORTIFY_SOURCE in that language's
#                      flags, or the compiler defining it itself
#   RELRO and binding  -z now, lazy, relro or norelro reaching the linker, in
#                      any spelling (-Wl,-z,now  -Wl,-znow  -z now  -Xlinker -z
#                      -Xlinker now  -Wl,-z -Wl,now …)
set(_tarnel_decides_stack_protector "(^| )-f(no-)?stack-protector")
set(_tarnel_decides_fortify "_FORTIFY_SOURCE")
set(_tarnel_decides_relro_now "(^| )-z ?(now|lazy|relro|norelro)( |$)")

if(CMAKE_BUILD_TYPE)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" _tarnel_build_type)
    set(_tarnel_type_suffix "_${_tarnel_build_type}")
else()
    set(_tarnel_build_type "")
    set(_tarnel_type_suffix "")
endif()

if(NOT DEFINED CMAKE_POSITION_INDEPENDENT_CODE)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)

add_library(tarnel_hardening INTERFACE)

include(CheckCSourceCompiles)
include(CheckCXXSourceCompiles)
set(_tarnel_fortify_defined_check
    "#ifndef _FORTIFY_SOURCE\n#error not defined\n#endif\nint main(void) { return 0; }\n")

foreach(_tarnel_lang C CXX)
    set(_tarnel_flags "${CMAKE_${_tarnel_lang}_FLAGS}")
    if(_tarnel_type_suffix)
        string(APPEND _tarnel_flags " ${CMAKE_${_tarnel_lang}_FLAGS${_tarnel_type_suffix}}")
    endif()

    if(NOT _tarnel_flags MATCHES "${_tarnel_decides_stack_protector}")
        target_compile_options(tarnel_hardening INTERFACE
            $<$<COMPILE_LANGUAGE:${_tarnel_lang}>:-fstack-protector-strong>)
    endif()

    # _FORTIFY_SOURCE needs an optimised build. A compiler that defines it
    # itself (Ubuntu's gcc does, when optimising) must not get a second
    # definition.
    if(NOT _tarnel_flags MATCHES "${_tarnel_decides_fortify}"
       AND (_tarnel_build_type MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$"
            OR _tarnel_flags MATCHES "(^| )-O([1-9sgz]|fast)?( |$)"))
        # try_compile takes CMAKE_<LANG>_FLAGS itself, but not the build type's.
        if(_tarnel_type_suffix)
            set(CMAKE_REQUIRED_FLAGS "${CMAKE_${_tarnel_lang}_FLAGS${_tarnel_type_suffix}}")
        endif()
        if(_tarnel_lang STREQUAL "C")
            check_c_source_compiles("${_tarnel_fortify_defined_check}"
                                    TARNEL_C_COMPILER_DEFINES_FORTIFY)
        else()
            check_cxx_source_compiles("${_tarnel_fortify_defined_check}"
                                      TARNEL_CXX_COMPILER_DEFINES_FORTIFY)
        endif()
        unset(CMAKE_REQUIRED_FLAGS)
        if(NOT TARNEL_${_tarnel_lang}_COMPILER_DEFINES_FORTIFY)
            target_compile_definitions(tarnel_hardening INTERFACE
                $<$<COMPILE_LANGUAGE:${_tarnel_lang}>:_FORTIFY_SOURCE=2>)
        endif()
    endif()
endforeach()

# RELRO and immediate binding go together: a builder who chose either gets
# neither added. The linker flags are read as the words the linker receives.
set(_tarnel_link_words "${CMAKE_EXE_LINKER_FLAGS}")
if(_tarnel_type_suffix)
    string(APPEND _tarnel_link_words " ${CMAKE_EXE_LINKER_FLAGS${_tarnel_type_suffix}}")
endif()
string(REGEX REPLACE "-Xlinker +" "" _tarnel_link_words "${_tarnel_link_words}")
string(REPLACE "-Wl," " " _tarnel_link_words "${_tarnel_link_words}")
string(REPLACE "," " " _tarnel_link_words "${_tarnel_link_words}")
string(REGEX REPLACE " +" " " _tarnel_link_words "${_tarnel_link_words}")
set(TARNEL_ADDS_RELRO_NOW OFF)
if(NOT _tarnel_link_words MATCHES "${_tarnel_decides_relro_now}")
    target_link_options(tarnel_hardening INTERFACE LINKER:-z,relro LINKER:-z,now)
    set(TARNEL_ADDS_RELRO_NOW ON)
endif()
