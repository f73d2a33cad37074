/* SPDX-License-Identifier: MIT */
#ifndef TARNEL_USAGE_H
#define TARNEL_USAGE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Prints the two usage lines on standard output; returns the result of the
 * last puts: non-negative when it was written, EOF on a write error. */
int tarnel_print_usage(void);

#ifdef __cplusplus
}
#endif

#endif
