// SPDX-License-Identifier: MIT
// tarnel's options: the letters getopt reads, the usage that lists them, and
// for each option what it reads and the text that refuses its value.
//
// Every message goes to standard output and begins with "\n ", as tarnel's
// messages always have: scripts on devices match these lines as they stand.
#include "options.h"

#include "printable.h"
#include "usage.h"
#include "values.h"

#include <cstdio>
#include <unistd.h>

namespace {

// The leading '+' stops glibc from permuting arguments, so that reading ends
// at the first word that is not an option, as on musl (which accepts the '+').
constexpr const char option_letters[] = "+O:I:R:T:G:S:p:s:d:m:M";

} // namespace

// Exported by name: callers and checks on the device look it up.
extern "C" [[gnu::visibility("default")]] int tarnel_print_usage(void)
{
    std::puts("Usage:  ");
    return std::puts("tarnel  -O <operation -- ADD/MOD/DEL> -I <lan interface> -R <wan interface > "
                     "-T <i4/i6> -G <Grp Addr> -S <Src Addr> -p <proto(udp:17)> -s <sport> "
                     "-d <dport> -m<mac addr>");
}

namespace {

struct operation_keyword {
    const char *keyword; // cppcheck-suppress unusedStructMember ; read by find_keyword
    int operation;
};

constexpr operation_keyword operation_keywords[] = {
    {"ADD", MCH_OP_ADD},
    {"MOD", MCH_OP_MOD},
    {"DEL", MCH_OP_DEL},
};

// Each address kind with the refusals of the addresses read under it.
struct address_kind {
    const char *keyword; // cppcheck-suppress unusedStructMember ; read by find_keyword
    int ip_type;
    const char *group_refusal;
    const char *source_refusal;
};

constexpr address_kind address_kinds[] = {
    {"i4", MCH_IP_V4, "\n Invalid Group Address (-G) -- Please give an IPv4 address (-T i4)",
     "\n Invalid Source Address (-S) -- Please give an IPv4 address (-T i4)"},
    {"i6", MCH_IP_V6, "\n Invalid Group Address (-G) -- Please give an IPv6 address (-T i6)",
     "\n Invalid Source Address (-S) -- Please give an IPv6 address (-T i6)"},
};

// Compared here, not with strcmp: every libc function imported costs a symbol
// lookup at each start under BIND_NOW, more than the comparison itself.
constexpr bool same_text(const char *a, const char *b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

template <typename row, size_t count>
const row *find_keyword(const row (&table)[count], const char *text)
{
    for (const row &r : table) {
        // cppcheck-suppress useStlAlgorithm ; a loop over three rows reads plainer
        if (same_text(r.keyword, text))
            return &r;
    }
    return nullptr;
}

read_status refuse_unless(bool taken, const char *refusal)
{
    if (taken)
        return read_status::taken;
    std::puts(refusal);
    return read_status::refused;
}

// Prints before, the value in quotes and escaped so that it stays on this
// line and cannot drive the terminal, and after, as one line.
read_status refuse_value(const char *before, const char *value, const char *after)
{
    std::printf("%s\"", before);
    char escaped[128];
    size_t length = 0;
    for (; *value != '\0'; ++value) {
        if (length > sizeof escaped - 1 - max_escaped_byte) {
            escaped[length] = '\0';
            std::printf("%s", escaped);
            length = 0;
        }
        length += escape_byte(*value, escaped + length);
    }
    escaped[length] = '\0';
    std::printf("%s\"%s\n", escaped, after);
    return read_status::refused;
}

// No interface name begins with '-': such a value is the next option, taken
// by getopt because this option's own value is missing.
read_status read_name(const char *value, char (&name)[MCH_IFNAME_SIZE], const char *option,
                      const char *length_refusal)
{
    if (*value == '-')
        return refuse_value(option, value,
                            " -- Please give a name that does not begin with '-' (is the value "
                            "missing?)");
    return refuse_unless(read_ifname(value, name), length_refusal);
}

struct reader {
    request &req;
    const address_kind *kind = &address_kinds[0]; // -T, for the -G and -S after it
};

// Applies one option as getopt returned it; a value that cannot be sent as
// written is refused at once.
read_status apply_option(int option, const char *value, reader &r)
{
    mch_entry &entry = r.req.entry;
    switch (option) {
    case 'O': {
        const operation_keyword *found = find_keyword(operation_keywords, value);
        if (found != nullptr)
            r.req.operation = found->operation;
        return refuse_unless(found != nullptr,
                             "\n Invalid Operation -- Please choose ADD/MOD/DEL operation");
    }
    case 'I':
        return read_name(value, entry.lan_ifname, "\n Invalid LAN Interface (-I) ",
                         "\n Invalid LAN Interface (-I) -- Please give a name of at most 19 "
                         "characters");
    case 'R':
        return read_name(value, entry.wan_ifname, "\n Invalid WAN Interface (-R) ",
                         "\n Invalid WAN Interface (-R) -- Please give a name of at most 19 "
                         "characters");
    case 'T': {
        // A word that begins with '-' is the next option, taken because the
        // kind was missing. Any other unknown word is ignored: the kind in
        // effect stays.
        if (*value == '-')
            return refuse_value("\n Invalid Address Kind (-T) ", value,
                                " -- Please give i4 or i6 (is the value missing?)");
        const address_kind *found = find_keyword(address_kinds, value);
        if (found != nullptr)
            r.kind = found;
        return read_status::taken;
    }
    case 'G':
        return refuse_unless(read_ip_address(value, r.kind->ip_type, entry.grp_ip),
                             r.kind->group_refusal);
    case 'S':
        return refuse_unless(read_ip_address(value, r.kind->ip_type, entry.src_ip),
                             r.kind->source_refusal);
    case 'p':
        return refuse_unless(read_int32(value, entry.proto),
                             "\n Invalid Protocol (-p) -- Please give a decimal number (udp:17)");
    case 's':
        return refuse_unless(read_int32(value, entry.sport),
                             "\n Invalid Source Port (-s) -- Please give a decimal number");
    case 'd':
        return refuse_unless(read_int32(value, entry.dport),
                             "\n Invalid Destination Port (-d) -- Please give a decimal number");
    case 'm':
        return refuse_unless(read_mac_address(value, entry.mac_addr),
                             "\n Invalid MAC Address (-m) -- Please give six hex groups as in "
                             "01:00:5e:01:01:01");
    default: // '?' from getopt, and -M, which has no action
        return read_status::usage;
    }
}

} // namespace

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
        return refuse_value("\n Invalid Argument ", argv[optind],
                            " -- Please give only options, each followed by its value");
    return refused ? read_status::refused : read_status::taken;
}
