// SPDX-License-Identifier: MIT
#include "invoke_fapi.h"

#include <cstdio>

// Exported by name: callers and checks on the device look it up.
extern "C" [[gnu::visibility("default")]] int tarnel_invoke_fapi(int operation, mch_entry *entry)
{
    switch (operation) {
    case MCH_OP_ADD:
        return fapi_mch_add_entry(entry);
    case MCH_OP_MOD:
        return fapi_mch_update_entry(entry);
    case MCH_OP_DEL:
        return fapi_mch_del_entry(entry);
    default:
        std::puts("\n Invalid Operation... ");
        return 1;
    }
}
