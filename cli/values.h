// SPDX-License-Identifier: MIT
#ifndef TARNEL_VALUES_H
#define TARNEL_VALUES_H

#include "mch_entry.h"

#include <cstdint>

// Readers for option values. Each returns false when the text is not exactly a
// value of its kind, and leaves its destination as it was. read_ifname alone
// can also return false after it has cleared its field: if safeclib refuses
// the copy.

// An optional sign, then decimal digits, within 32 bits: nothing else, not
// even a blank.
bool read_int32(const char *text, int32_t &value);

// At most MCH_IFNAME_SIZE - 1 bytes, stored NUL-terminated and zero-padded to
// the field's end. A longer text is refused before the field is touched; a
// text that fits clears the field first (values.cpp says why).
bool read_ifname(const char *text, char (&name)[MCH_IFNAME_SIZE]);

// An address of the given kind (MCH_IP_V4 or MCH_IP_V6); an IPv4 address writes
// bytes 0 to 3 only and leaves the rest of addr as it was.
bool read_ip_address(const char *text, int kind, mch_ipaddr &address);

// Six groups of one or two hexadecimal digits separated by colons.
bool read_mac_address(const char *text, uint8_t (&mac)[MCH_MAC_SIZE]);

#endif
