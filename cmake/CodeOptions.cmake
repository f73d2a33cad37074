# SPDX-License-Identifier: MIT
# What every part of tarnel is built with: C++17 and C11 at least (a builder's
# CMAKE_CXX_STANDARD or CMAKE_C_STANDARD may ask for more), warnings, and no
# exceptions or RTTI, so that nothing needs libstdc++ at run time.
if(NOT TARGET tarnel_code_options)
    add_library(tarnel_code_options INTERFACE)
    target_compile_features(tarnel_code_options INTERFACE cxx_std_17 c_std_11)
    target_compile_options(tarnel_code_options INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
        $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
endif()
