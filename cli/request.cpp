#include "request.h"

#include "values.h"

#include <cstdio>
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
    for (const keyword &k : table) {
        if (same_text(k.text, text)) {
            value = k.value;
            return true;
        }
    }
    return false;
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

} // namespace

request_status read_request(int argc, char *argv[], mch_entry &entry, int &operation)
{
    int address_kind = MCH_IP_V4;
    bool refused = false;
    int option = 0;
    while ((option = getopt(argc, argv, option_letters)) != -1) {
        const char *refusal = nullptr;
        switch (option) {
        case 'O':
            if (!find_keyword(operation_keywords, optarg, operation))
                refusal = operation_refusal;
            break;
        case 'I':
            if (!read_ifname(optarg, entry.lan_ifname))
                refusal = lan_ifname_refusal;
            break;
        case 'R':
            if (!read_ifname(optarg, entry.wan_ifname))
                refusal = wan_ifname_refusal;
            break;
        case 'T':
            // An unknown kind is ignored: the kind in effect stays.
            find_keyword(address_kind_keywords, optarg, address_kind);
            break;
        case 'G':
            if (!read_ip_address(optarg, address_kind, entry.grp_ip))
                refusal = group_refusal[address_kind];
            break;
        case 'S':
            if (!read_ip_address(optarg, address_kind, entry.src_ip))
                refusal = source_refusal[address_kind];
            break;
        case 'p':
            if (!read_int32(optarg, entry.proto))
                refusal = proto_refusal;
            break;
        case 's':
            if (!read_int32(optarg, entry.sport))
                refusal = sport_refusal;
            break;
        case 'd':
            if (!read_int32(optarg, entry.dport))
                refusal = dport_refusal;
            break;
        case 'm':
            if (!read_mac_address(optarg, entry.mac_addr))
                refusal = mac_refusal;
            break;
        default: // '?' from getopt, and -M, which has no action
            return request_status::usage;
        }
        if (refusal != nullptr) {
            std::puts(refusal);
            refused = true;
        }
    }
    return refused ? request_status::refused : request_status::complete;
}
