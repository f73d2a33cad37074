# SPDX-License-Identifier: MIT
include_guard(GLOBAL)

# tarnel_import_by_name(TARGET FILE) names the shared library FILE as the
# imported TARGET, linked by its name from FILE's folder (-L<folder> -l<name>),
# never by FILE's path: the executable's NEEDED entry is then the library's
# SONAME or, for a library that has none (common for a vendor's lib*.so), its
# file name, and never a path of the build machine. A file under a versioned
# name (libbrisolt.so.1) with no lib<name>.so beside it is linked as
# -l:<file name>, which the linker finds in the same way.
function(tarnel_import_by_name target file)
    get_filename_component(_folder "${file}" DIRECTORY)
    get_filename_component(_name "${file}" NAME)
    if(_name MATCHES "^lib.+\\.so$")
        add_library(${target} SHARED IMPORTED)
        set_target_properties(${target} PROPERTIES
            IMPORTED_LOCATION "${file}" IMPORTED_NO_SONAME TRUE)
    else()
        add_library(${target} INTERFACE IMPORTED)
        set_target_properties(${target} PROPERTIES
            INTERFACE_LINK_DIRECTORIES "${_folder}"
            INTERFACE_LINK_LIBRARIES "-l:${_name}"
            INTERFACE_LINK_DEPENDS "${file}")
    endif()
endfunction()
