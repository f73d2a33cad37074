# SPDX-License-Identifier: MIT
# Read by the stand-in's project() (CMAKE_PROJECT_INCLUDE): the library made
# as a vendor's versioned one is, libbrisolt.so.1.0.0 with the SONAME
# libbrisolt.so.1, once its target exists.
cmake_language(DEFER CALL set_target_properties brisolt_standin PROPERTIES VERSION 1.0.0 SOVERSION 1)
