// SPDX-License-Identifier: MIT
#include "values.h"

#include <arpa/inet.h>
#include <safe_mem_lib.h>
#include <safe_str_lib.h>

#include <cstring>

// tarnel imports as few libc functions as it can: under BIND_NOW each one
// costs a symbol lookup at every start (about 900 instructions on x86_64),
// more than the work it would do. So the readers walk the NUL-terminated text
// themselves, without strlen, and the options compare their words without
// strcmp.

bool read_int32(const char *text, int32_t &value)
{
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    if (*text == '\0')
        return false;
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t magnitude = 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9')
            return false;
        magnitude = magnitude * 10 + (*text - '0');
        if (magnitude > limit)
            return false;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

bool read_ifname(const char *text, char (&name)[MCH_IFNAME_SIZE])
{
    // Checked first so that safeclib's constraint handler, whatever the
    // device's build of it does, is never reached.
    size_t length = 0;
    while (length < sizeof name && text[length] != '\0')
        ++length;
    if (length == sizeof name)
        return false;
    // Cleared first: a safeclib built without NULL_SLACK leaves the bytes
    // after the copy's NUL as they were, and the library may compare all 20.
    memset_s(name, sizeof name, 0, sizeof name);
    return strncpy_s(name, sizeof name, text, sizeof name) == 0;
}

bool read_ip_address(const char *text, int kind, mch_ipaddr &address)
{
    // Converted aside: some libcs write part of the destination before failing.
    uint8_t converted[MCH_ADDR_SIZE];
    const bool v6 = kind == MCH_IP_V6;
    if (inet_pton(v6 ? AF_INET6 : AF_INET, text, converted) != 1)
        return false;
    std::memcpy(address.addr, converted, v6 ? 16 : 4);
    address.ip_type = kind;
    return true;
}

namespace {

int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool read_mac_address(const char *text, uint8_t (&mac)[MCH_MAC_SIZE])
{
    uint8_t groups[MCH_MAC_SIZE];
    for (size_t i = 0; i < MCH_MAC_SIZE; ++i) {
        if (i > 0 && *text++ != ':')
            return false;
        unsigned value = 0;
        int digits = 0;
        for (; digits < 2 && hex_digit_value(*text) >= 0; ++digits, ++text)
            value = value * 16 + static_cast<unsigned>(hex_digit_value(*text));
        if (digits == 0)
            return false;
        groups[i] = static_cast<uint8_t>(value);
    }
    if (*text != '\0')
        return false;
    std::memcpy(mac, groups, sizeof groups);
    return true;
}
