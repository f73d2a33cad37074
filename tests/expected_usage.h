// SPDX-License-Identifier: MIT
#ifndef TARNEL_TESTS_EXPECTED_USAGE_H
#define TARNEL_TESTS_EXPECTED_USAGE_H

// What tarnel_print_usage writes, and so what tarnel prints for options it
// cannot read.
constexpr char usage_text[] =
    "Usage:  \n"
    "tarnel  -O <operation -- ADD/MOD/DEL> -I <lan interface> -R <wan interface > -T <i4/i6> "
    "-G <Grp Addr> -S <Src Addr> -p <proto(udp:17)> -s <sport> -d <dport> -m<mac addr>\n";

#endif
