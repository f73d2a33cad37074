// SPDX-License-Identifier: MIT
#ifndef TARNEL_REFUSAL_H
#define TARNEL_REFUSAL_H

// Prints one refusal on standard output, an empty line and then
//
//      Invalid <subject> -- Please <advice>
//      Invalid <subject> "<value>" -- Please <advice>
//
// the second where a value is given (not nullptr). Scripts on devices match
// these lines as tarnel has always printed them. The value is escaped so that
// it stays on its line and cannot drive the terminal: printable ASCII as
// itself; the quote, the backslash, newline and tab as \", \\, \n and \t; any
// other byte as \xNN, two lower-case hex digits.
void print_refusal(const char *subject, const char *value, const char *advice);

#endif
