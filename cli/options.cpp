// SPDX-License-Identifier: MIT
// tarnel's options: the letters getopt reads, and for each option what it
// reads and how it refuses its value. usage.cpp prints the usage that lists
// them.
#include "options.h"

#include "refusal.h"
#include "values.h"

#include <safe_mem_lib.h>
#include <unistd.h>

namespace {

// The leading '+' stops glibc from permuting arguments, so that reading ends
// at the first word that is not an option, as on musl (which accepts the '+').
constexpr const char option_letters[] = "+O:I:R:T:G:S:p:s:d:m:M";

// A word that an option's value may be, and the code it stands for.
struct keyword {
    const char *word;
    int code;
};

constexpr keyword operations[] = {
    {"ADD", MCH_OP_ADD},
    {"MOD", MCH_OP_MOD},
    {"DEL", MCH_OP_DEL},
};

constexpr keyword address_kinds[] = {
    {"i4", MCH_IP_V4},
    {"i6", MCH_IP_V6},
};

// Not strcmp: values.cpp says why tarnel imports few functions.
constexpr bool same_text(const char *a, const char *b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

template <size_t count> const keyword *find_keyword(const keyword (&table)[count], const char *text)
{
    for (size_t i = 0; i < count; ++i)
        if (same_text(table[i].word, text))
            return &table[i];
    return nullptr;
}

read_status refuse(const char *subject, const char *value, const char *advice)
{
    print_refusal(subject, value, advice);
    return read_status::refused;
}

read_status refuse_unless(bool taken, const char *subject, const char *advice)
{
    return taken ? read_status::taken : refuse(subject, nullptr, advice);
}

read_status read_address(const char *value, int ip_type, mch_ipaddr &address, const char *subject)
{
    return refuse_unless(read_ip_address(value, ip_type, address), subject,
                         ip_type == MCH_IP_V6 ? "give an IPv6 address (-T i6)"
                                              : "give an IPv4 address (-T i4)");
}

read_status read_port(const char *value, int32_t &port, const char *subject)
{
    return refuse_unless(read_int32(value, port), subject, "give a decimal number");
}

// Bytes, not characters: a name in UTF-8 is longer than it looks.
constexpr const char name_length_advice[] = "give a name of at most 19 bytes";
static_assert(MCH_IFNAME_SIZE - 1 == 19, "the advice names the field's size less its NUL");

// No interface name begins with '-': such a value is the next option, taken
// by getopt because this option's own value is missing.
read_status read_name(const char *value, char (&name)[MCH_IFNAME_SIZE], const char *subject)
{
    if (*value == '-')
        return refuse(subject, value,
                      "give a name that does not begin with '-' (is the value missing?)");
    return refuse_unless(read_ifname(value, name), subject, name_length_advice);
}

struct reader {
    request &req;
    int ip_type = MCH_IP_V4; // -T, for the -G and -S after it
};

// Applies one option as getopt returned it; a value that cannot be sent as
// written is refused at once.
read_status apply_option(int option, const char *value, reader &r)
{
    mch_entry &entry = r.req.entry;
    switch (option) {
    case 'O': {
        const keyword *found = find_keyword(operations, value);
        if (found == nullptr)
            return refuse("Operation", nullptr, "choose ADD/MOD/DEL operation");
        r.req.operation = found->code;
        return read_status::taken;
    }
    case 'I':
        return read_name(value, entry.lan_ifname, "LAN Interface (-I)");
    case 'R':
        return read_name(value, entry.wan_ifname, "WAN Interface (-R)");
    case 'T': {
        // A word that begins with '-' is the next option, taken because the
        // kind was missing. Any other unknown word is ignored: the kind in
        // effect stays.
        if (*value == '-')
            return refuse("Address Kind (-T)", value, "give i4 or i6 (is the value missing?)");
        const keyword *found = find_keyword(address_kinds, value);
        if (found != nullptr)
            r.ip_type = found->code;
        return read_status::taken;
    }
    case 'G':
        return read_address(value, r.ip_type, entry.grp_ip, "Group Address (-G)");
    case 'S':
        return read_address(value, r.ip_type, entry.src_ip, "Source Address (-S)");
    case 'p':
        return refuse_unless(read_int32(value, entry.proto), "Protocol (-p)",
                             "give a decimal number (udp:17)");
    case 's':
        return read_port(value, entry.sport, "Source Port (-s)");
    case 'd':
        return read_port(value, entry.dport, "Destination Port (-d)");
    case 'm':
        return refuse_unless(read_mac_address(value, entry.mac_addr), "MAC Address (-m)",
                             "give six hex groups as in 01:00:5e:01:01:01");
    default: // '?' from getopt, and -M, which has no action
        return read_status::usage;
    }
}

} // namespace

void clear_request(request &req)
{
    memset_s(&req.entry, sizeof req.entry, 0, sizeof req.entry);
    req.operation = MCH_OP_ADD;
}

read_status read_request(int argc, char *argv[], request &req)
{
    reader r{req};
    bool refused = false;
    int option = 0;
    while ((option = getopt(argc, argv, option_letters)) != -1) {
        switch (apply_option(option, optarg, r)) {
        case read_status::taken:
            break;
        case read_status::refused:
            refused = true;
            break;
        case read_status::usage:
            return read_status::usage;
        }
    }
    // A word where an option was due means a slip (a lost dash, a missing
    // value): what follows it was never read, so nothing may be sent.
    if (optind < argc)
        return refuse("Argument", argv[optind], "give only options, each followed by its value");
    return refused ? read_status::refused : read_status::taken;
}
