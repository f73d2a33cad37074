/* SPDX-License-Identifier: MIT */
#ifndef TARNEL_INVOKE_FAPI_H
#define TARNEL_INVOKE_FAPI_H

#include "mch_entry.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The operation codes that tarnel_invoke_fapi takes; the library's entry
 * carries none, each of its operations is a function of its own. */
enum { MCH_OP_ADD = 0, MCH_OP_MOD = 1, MCH_OP_DEL = 2 };

/* Hands the entry to the library operation that the code names and returns its
 * result unchanged; an unknown code prints a message and returns 1. */
int tarnel_invoke_fapi(int operation, mch_entry *entry);

#ifdef __cplusplus
}
#endif

#endif
