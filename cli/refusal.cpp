// SPDX-License-Identifier: MIT
#include "refusal.h"

#include <cstddef>
#include <cstdio>

namespace {

// Room for the longest escape of one byte, "\xNN".
constexpr size_t max_escaped_byte = 4;

// Writes one byte of a quoted value, escaped, to out; returns how many
// characters it wrote, with no NUL.
size_t escape_byte(char c, char *out)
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

// The value in quotes, escaped, in pieces of a fixed buffer: a value has no
// limit of length.
void print_quoted(const char *value)
{
    char escaped[128];
    size_t length = 0;
    std::printf(" \"");
    for (; *value != '\0'; ++value) {
        if (length > sizeof escaped - 1 - max_escaped_byte) {
            escaped[length] = '\0';
            std::printf("%s", escaped);
            length = 0;
        }
        length += escape_byte(*value, escaped + length);
    }
    escaped[length] = '\0';
    std::printf("%s\"", escaped);
}

} // namespace

void print_refusal(const char *subject, const char *value, const char *advice)
{
    std::printf("\n Invalid %s", subject);
    if (value != nullptr)
        print_quoted(value);
    std::printf(" -- Please %s\n", advice);
}
