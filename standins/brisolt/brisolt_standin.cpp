// SPDX-License-Identifier: MIT
// A development stand-in for the device's multicast library, libbrisolt. It
// keeps no entries: it reports each request and returns a chosen result, so
// that tarnel can be tried and tested on a workstation.
//
// Its environment variables, and what it prints: README, "The stand-in
// library". A record it cannot keep is an error, never a success.
//
// It shares only the record's header with tarnel, none of tarnel's readers or
// escaping: a fault in shared code would be mirrored here and hidden.

#include "mch_entry.h"

#include <arpa/inet.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char label[] = "libbrisolt stand-in";

bool quiet()
{
    const char *value = std::getenv("BRISOLT_STANDIN_QUIET");
    return value != nullptr && *value != '\0';
}

// A whole decimal int: an optional sign, digits, nothing else. Anything more
// lenient would let a test that means to inject a failure get a success.
bool read_whole_int(const char *text, int &value)
{
    // strtoll would skip leading blanks and take a sign without digits as 0.
    const char *digits = *text == '+' || *text == '-' ? text + 1 : text;
    if (*digits < '0' || *digits > '9')
        return false;
    errno = 0;
    char *end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

int configured_result()
{
    const char *text = std::getenv("BRISOLT_STANDIN_RESULT");
    if (text == nullptr)
        return 0;
    int value = 0;
    if (!read_whole_int(text, value)) {
        std::fprintf(stderr,
                     "%s: BRISOLT_STANDIN_RESULT=\"%s\" is not a whole decimal int; "
                     "returning -1\n",
                     label, text);
        return -1;
    }
    return value;
}

bool append_request(const char *function, const mch_entry &entry)
{
    const char *path = std::getenv("BRISOLT_STANDIN_REQUESTS");
    if (path == nullptr)
        return true;
    // An empty name is left to fopen, which refuses it (ENOENT).
    std::FILE *file = std::fopen(path, "ab");
    if (file == nullptr) {
        std::fprintf(stderr, "%s: cannot open BRISOLT_STANDIN_REQUESTS=\"%s\": %s; returning -1\n",
                     label, path, std::strerror(errno));
        return false;
    }
    const bool written = std::fprintf(file, "%s %zu\n", function, sizeof entry) > 0 &&
                         std::fwrite(&entry, sizeof entry, 1, file) == 1;
    // The bytes reach the file at fclose: its error is the one that counts.
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "%s: cannot write BRISOLT_STANDIN_REQUESTS=\"%s\": %s; returning -1\n",
                     label, path, std::strerror(errno));
        return false;
    }
    return true;
}

// INET6_ADDRSTRLEN, plus room for the kind and, for an IPv4 address, all 16
// bytes of the field.
using address_text = char[INET6_ADDRSTRLEN + 64];

bool is_zero(const uint8_t *bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

void format_address(const mch_ipaddr &address, address_text &text)
{
    char converted[INET6_ADDRSTRLEN] = "?";
    switch (address.ip_type) {
    case MCH_IP_V4: {
        inet_ntop(AF_INET, address.addr, converted, sizeof converted);
        // An IPv4 address read over an IPv6 one keeps bytes 4 to 15 of it.
        const size_t v4_size = 4;
        if (is_zero(address.addr + v4_size, sizeof address.addr - v4_size)) {
            std::snprintf(text, sizeof text, "%s (IPv4)", converted);
            break;
        }
        int length = std::snprintf(text, sizeof text, "%s (IPv4, addr ", converted);
        for (const uint8_t byte : address.addr)
            length += std::snprintf(text + length, sizeof text - static_cast<size_t>(length),
                                    "%02x", byte);
        std::snprintf(text + length, sizeof text - static_cast<size_t>(length), ")");
        break;
    }
    case MCH_IP_V6:
        inet_ntop(AF_INET6, address.addr, converted, sizeof converted);
        std::snprintf(text, sizeof text, "%s (IPv6)", converted);
        break;
    default:
        std::snprintf(text, sizeof text, "? (kind %d)", static_cast<int>(address.ip_type));
        break;
    }
}

// A name up to its NUL, escaped as tarnel quotes values: a name can neither
// split the line nor drive the terminal. Room for every byte as "\xNN".
using name_text = char[MCH_IFNAME_SIZE * 4 + 1];

void format_name(const char (&name)[MCH_IFNAME_SIZE], name_text &text)
{
    size_t length = 0;
    for (const char c : name) {
        if (c == '\0')
            break;
        const auto byte = static_cast<unsigned char>(c);
        char *out = text + length;
        const size_t room = sizeof text - length;
        int written = 1;
        switch (c) {
        case '\n':
            written = std::snprintf(out, room, "\\n");
            break;
        case '\t':
            written = std::snprintf(out, room, "\\t");
            break;
        case '"':
        case '\\':
            written = std::snprintf(out, room, "\\%c", c);
            break;
        default:
            if (byte < 0x20 || byte > 0x7e)
                written = std::snprintf(out, room, "\\x%02x", byte);
            else
                *out = c;
            break;
        }
        length += static_cast<size_t>(written);
    }
    text[length] = '\0';
}

void describe(const char *operation, const mch_entry &entry, int result)
{
    name_text lan;
    name_text wan;
    address_text group;
    address_text source;
    format_name(entry.lan_ifname, lan);
    format_name(entry.wan_ifname, wan);
    format_address(entry.grp_ip, group);
    format_address(entry.src_ip, source);
    const uint8_t *mac = entry.mac_addr;
    std::fprintf(stderr,
                 "%s: %s lan \"%s\" wan \"%s\" group %s source %s proto %d sport %d dport %d "
                 "mac %02x:%02x:%02x:%02x:%02x:%02x -> %d\n",
                 label, operation, lan, wan, group, source, static_cast<int>(entry.proto),
                 static_cast<int>(entry.sport), static_cast<int>(entry.dport), mac[0], mac[1],
                 mac[2], mac[3], mac[4], mac[5], result);
}

int handle(const char *function, const char *operation, const mch_entry *entry)
{
    if (entry == nullptr) {
        std::fprintf(stderr, "%s: %s called without an entry\n", label, function);
        return -1;
    }
    int result = configured_result();
    if (!append_request(function, *entry))
        result = -1;
    if (!quiet())
        describe(operation, *entry, result);
    return result;
}

} // namespace

extern "C" int fapi_mch_add_entry(mch_entry *entry)
{
    return handle("fapi_mch_add_entry", "add", entry);
}

extern "C" int fapi_mch_update_entry(mch_entry *entry)
{
    return handle("fapi_mch_update_entry", "update", entry);
}

// tarnel's tests build it without this operation too, as a library that lacks
// one.
#ifndef BRISOLT_STANDIN_WITHOUT_DEL
extern "C" int fapi_mch_del_entry(mch_entry *entry)
{
    return handle("fapi_mch_del_entry", "delete", entry);
}
#endif
