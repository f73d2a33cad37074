/* SPDX-License-Identifier: MIT */
#ifndef TARNEL_INVOKE_FAPI_H
#define TARNEL_INVOKE_FAPI_H

#include "mch_entry.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Hands the entry to the library operation that the code names and returns its
 * result unchanged; an unknown code prints a message and returns 1. */
int tarnel_invoke_fapi(int operation, mch_entry *entry);

#ifdef __cplusplus
}
#endif

#endif
