# SPDX-License-Identifier: MIT
# The warnings that tarnel's code and its stand-ins are built with, read by the
# top CMakeLists.txt and by standins/brisolt/CMakeLists.txt, which also builds
# the stand-in alone, without the top's targets.
set(TARNEL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
