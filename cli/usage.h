/* SPDX-License-Identifier: MIT */
#ifndef TARNEL_USAGE_H
#define TARNEL_USAGE_H

/* Prints the two usage lines; returns the result of the last puts. */
extern "C" int tarnel_print_usage(void);

#endif
