// SPDX-License-Identifier: MIT
#include "request.h"

#include "values.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <unistd.h>

namespace {

// The leading '+' stops glibc from permuting arguments; musl accepts it too.
constexpr const char option_letters[] = "+O:I:R:T:G:S:p:s:d:m:M";

struct keyword {
    const char *text;
    int value;
};

constexpr keyword operation_keywords[] = {
    {"ADD", MCH_OP_ADD},
    {"MOD", MCH_OP_MOD},
    {"DEL", MCH_OP_DEL},
};

constexpr keyword address_kind_keywords[] = {
    {"i4", MCH_IP_V4},
    {"i6", MCH_IP_V6},
};

// Compared here, not with strcmp: every libc function imported costs a symbol
// lookup at each start under BIND_NOW, more than the comparison itself.
constexpr bool same_text(const char *a, const char *b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

template <size_t count>
bool find_keyword(const keyword (&table)[count], const char *text, int &value)
{
    const keyword *found =
        std::find_if(std::begin(table), std::end(table),
                     [text](const keyword &k) { return same_text(k.text, text); });
    if (found == std::end(table))
        return false;
    value = found->value;
    return true;
}

constexpr const char operation_refusal[] =
    "\n Invalid Operation -- Please choose ADD/MOD/DEL operation";
constexpr const char lan_ifname_refusal[] =
    "\n Invalid LAN Interface (-I) -- Please give a name of at most 19 characters";
constexpr const char wan_ifname_refusal[] =
    "\n Invalid WAN Interface (-R) -- Please give a name of at most 19 characters";
constexpr const char *group_refusal[] = {
    "\n Invalid Group Address (-G) -- Please give an IPv4 address (-T i4)",
    "\n Invalid Group Address (-G) -- Please give an IPv6 address (-T i6)",
};
constexpr const char *source_refusal[] = {
    "\n Invalid Source Address (-S) -- Please give an IPv4 address (-T i4)",
    "\n Invalid Source Address (-S) -- Please give an IPv6 address (-T i6)",
};
constexpr const char proto_refusal[] =
    "\n Invalid Protocol (-p) -- Please give a decimal number (udp:17)";
constexpr const char sport_refusal[] =
    "\n Invalid Source Port (-s) -- Please give a decimal number";
constexpr const char dport_refusal[] =
    "\n Invalid Destination Port (-d) -- Please give a decimal number";
constexpr const char mac_refusal[] =
    "\n Invalid MAC Address (-m) -- Please give six hex groups as in 01:00:5e:01:01:01";
// Printed with the argument in place of %s.
constexpr const char operand_refusal[] =
    "\n Invalid Argument \"%s\" -- Please give only options, each followed by its value\n";

enum class option_effect { applied, refused, usage };

option_effect accept(bool accepted, const char *refusal)
{
    if (accepted)
        return option_effect::applied;
    std::puts(refusal);
    return option_effect::refused;
}

struct request_state {
    mch_entry &entry;
    int &operation;
    int address_kind;
};

// Applies one option as getopt returned it; a value that cannot be sent as
// written is reported at once.
option_effect apply_option(int option, const char *value, request_state &state)
{
    mch_entry &entry = state.entry;
    switch (option) {
    case 'O':
        return accept(find_keyword(operation_keywords, value, state.operation), operation_refusal);
    case 'I':
        return accept(read_ifname(value, entry.lan_ifname), lan_ifname_refusal);
    case 'R':
        return accept(read_ifname(value, entry.wan_ifname), wan_ifname_refusal);
    case 'T':
        // An unknown kind is ignored: the kind in effect stays.
        find_keyword(address_kind_keywords, value, state.address_kind);
        return option_effect::applied;
    case 'G':
        return accept(read_ip_address(value, state.address_kind, entry.grp_ip),
                      group_refusal[state.address_kind]);
    case 'S':
        return accept(read_ip_address(value, state.address_kind, entry.src_ip),
                      source_refusal[state.address_kind]);
    case 'p':
        return accept(read_int32(value, entry.proto), proto_refusal);
    case 's':
        return accept(read_int32(value, entry.sport), sport_refusal);
    case 'd':
        return accept(read_int32(value, entry.dport), dport_refusal);
    case 'm':
        return accept(read_mac_address(value, entry.mac_addr), mac_refusal);
    default: // '?' from getopt, and -M, which has no action
        return option_effect::usage;
    }
}

} // namespace

request_status read_request(int argc, char *argv[], mch_entry &entry, int &operation)
{
    request_state state{entry, operation, MCH_IP_V4};
    bool refused = false;
    int option = 0;
    while ((option = getopt(argc, argv, option_letters)) != -1) {
        switch (apply_option(option, optarg, state)) {
        case option_effect::applied:
            break;
        case option_effect::refused:
            refused = true;
            break;
        case option_effect::usage:
            return request_status::usage;
        }
    }
    // A word where an option was due means a slip (a lost dash, a missing
    // value): what follows it was never read, so nothing may be sent.
    if (optind < argc) {
        std::printf(operand_refusal, argv[optind]);
        return request_status::refused;
    }
    return refused ? request_status::refused : request_status::complete;
}
