// SPDX-License-Identifier: MIT
#include "usage.h"

#include <cstdio>

// Exported by name: callers and checks on the device look it up. The letters
// it lists are those that options.cpp reads.
extern "C" [[gnu::visibility("default")]] int tarnel_print_usage(void)
{
    std::puts("Usage:  ");
    return std::puts("tarnel  -O <operation -- ADD/MOD/DEL> -I <lan interface> -R <wan interface > "
                     "-T <i4/i6> -G <Grp Addr> -S <Src Addr> -p <proto(udp:17)> -s <sport> "
                     "-d <dport> -m<mac addr>");
}
