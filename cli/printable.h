// SPDX-License-Identifier: MIT
#ifndef TARNEL_PRINTABLE_H
#define TARNEL_PRINTABLE_H

#include <cstddef>

// Room for the longest escape of one byte, "\xNN".
constexpr size_t max_escaped_byte = 4;

// Writes one byte of a quoted value as it can stand on one line of a terminal:
// printable ASCII as itself; the quote, the backslash, newline and tab as \",
// \\, \n and \t; any other byte as \xNN. Returns how many characters it wrote
// to out, with no NUL. Header-only, as the development stand-in of libbrisolt
// shows the names it receives so.
inline size_t escape_byte(char c, char *out)
{
    constexpr char hex[] = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || c == '\n' || c == '\t') {
        out[0] = '\\';
        out[1] = c == '\n' ? 'n' : c == '\t' ? 't' : c;
        return 2;
    }
    if (byte < 0x20 || byte > 0x7e) {
        out[0] = '\\';
        out[1] = 'x';
        out[2] = hex[byte >> 4];
        out[3] = hex[byte & 0xfU];
        return 4;
    }
    out[0] = c;
    return 1;
}

#endif
