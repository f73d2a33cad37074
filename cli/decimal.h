// SPDX-License-Identifier: MIT
#ifndef TARNEL_DECIMAL_H
#define TARNEL_DECIMAL_H

#include <cstdint>

// An optional sign, then decimal digits, within 32 bits: nothing else, not
// even a blank. Returns false, and leaves value as it was, for any other text.
// Header-only, as the development stand-in of libbrisolt reads its result so.
inline bool read_int32(const char *text, int32_t &value)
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

#endif
