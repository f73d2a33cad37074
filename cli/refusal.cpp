// SPDX-License-Identifier: MIT
#include "refusal.h"

#include <cstdio>

namespace {

// Prints the byte at c as itself or as its escape, written as it is read, so
// that a value of any length needs no buffer. Not "%c" for the byte itself:
// the compiler makes that a call of putchar, one more import (values.cpp says
// what each costs).
void print_escaped(const char *c)
{
    const auto byte = static_cast<unsigned char>(*c);
    if (*c == '\n')
        std::printf("\\n");
    else if (*c == '\t')
        std::printf("\\t");
    else if (*c == '"' || *c == '\\')
        std::printf("\\%.1s", c);
    else if (byte < 0x20 || byte > 0x7e)
        std::printf("\\x%02x", byte);
    else
        std::printf("%.1s", c);
}

} // namespace

void print_refusal(const char *subject, const char *value, const char *advice)
{
    std::printf("\n Invalid %s", subject);
    if (value == nullptr) {
        std::printf(" -- Please %s\n", advice);
        return;
    }
    std::printf(" \"");
    for (; *value != '\0'; ++value)
        print_escaped(value);
    std::printf("\" -- Please %s\n", advice);
}
