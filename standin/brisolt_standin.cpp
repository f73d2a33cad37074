// SPDX-License-Identifier: MIT
// A development stand-in for the device's multicast library, libbrisolt. It
// keeps no entries: it reports each request and returns a chosen result, so
// that tarnel can be tried and tested on a workstation.
//
//   BRISOLT_STANDIN_RESULT    the int every operation returns (default 0)
//   BRISOLT_STANDIN_QUIET     when set and not empty, nothing goes to stderr
//   BRISOLT_STANDIN_REQUESTS  a file to which each request is appended: a line
//                             "<function> 100" and then the 100 bytes received

#include "mch_entry.h"

#include <arpa/inet.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char label[] = "libbrisolt stand-in";

bool quiet()
{
    const char *value = std::getenv("BRISOLT_STANDIN_QUIET");
    return value != nullptr && *value != '\0';
}

int configured_result()
{
    const char *text = std::getenv("BRISOLT_STANDIN_RESULT");
    if (text == nullptr || *text == '\0')
        return 0;
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX) {
        std::fprintf(stderr, "%s: BRISOLT_STANDIN_RESULT=%s is not an int; returning 0\n", label,
                     text);
        return 0;
    }
    return static_cast<int>(value);
}

void append_request(const char *function, const mch_entry &entry)
{
    const char *path = std::getenv("BRISOLT_STANDIN_REQUESTS");
    if (path == nullptr || *path == '\0')
        return;
    std::FILE *file = std::fopen(path, "ab");
    if (file == nullptr) {
        std::fprintf(stderr, "%s: cannot open %s\n", label, path);
        return;
    }
    std::fprintf(file, "%s %zu\n", function, sizeof entry);
    std::fwrite(&entry, sizeof entry, 1, file);
    if (std::fclose(file) != 0)
        std::fprintf(stderr, "%s: cannot write %s\n", label, path);
}

// INET6_ADDRSTRLEN, plus room for the kind.
using address_text = char[INET6_ADDRSTRLEN + 24];

void format_address(const mch_ipaddr &address, address_text &text)
{
    char converted[INET6_ADDRSTRLEN] = "?";
    switch (address.ip_type) {
    case MCH_IP_V4:
        inet_ntop(AF_INET, address.addr, converted, sizeof converted);
        std::snprintf(text, sizeof text, "%s (IPv4)", converted);
        break;
    case MCH_IP_V6:
        inet_ntop(AF_INET6, address.addr, converted, sizeof converted);
        std::snprintf(text, sizeof text, "%s (IPv6)", converted);
        break;
    default:
        std::snprintf(text, sizeof text, "? (kind %d)", static_cast<int>(address.ip_type));
        break;
    }
}

void describe(const char *operation, const mch_entry &entry, int result)
{
    address_text group;
    address_text source;
    format_address(entry.grp_ip, group);
    format_address(entry.src_ip, source);
    const uint8_t *mac = entry.mac_addr;
    std::fprintf(stderr,
                 "%s: %s lan \"%.*s\" wan \"%.*s\" group %s source %s proto %d sport %d dport %d "
                 "mac %02x:%02x:%02x:%02x:%02x:%02x -> %d\n",
                 label, operation, MCH_IFNAME_SIZE, entry.lan_ifname, MCH_IFNAME_SIZE,
                 entry.wan_ifname, group, source, static_cast<int>(entry.proto),
                 static_cast<int>(entry.sport), static_cast<int>(entry.dport), mac[0], mac[1],
                 mac[2], mac[3], mac[4], mac[5], result);
}

int handle(const char *function, const char *operation, const mch_entry *entry)
{
    if (entry == nullptr) {
        std::fprintf(stderr, "%s: %s called without an entry\n", label, function);
        return -1;
    }
    const int result = configured_result();
    append_request(function, *entry);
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

extern "C" int fapi_mch_del_entry(mch_entry *entry)
{
    return handle("fapi_mch_del_entry", "delete", entry);
}
