// SPDX-License-Identifier: MIT
#include "recording_library.h"

#include <cstring>

// State carries over between calls: call_count keeps growing until the next reset.
recording_library recorded;

void reset_recording_library(int result)
{
    std::memset(&recorded, 0, sizeof recorded);
    // Set after the memset, which would zero it.
    recorded.result = result;
}

namespace {

int record(const char *function, const mch_entry *entry)
{
    ++recorded.call_count;
    recorded.last.function = function;
    recorded.last.address = entry;
    // Copies the whole object, padding included, so its bytes can still be compared once the
    // caller's entry is gone; entry must not be null.
    std::memcpy(recorded.last.bytes, entry, sizeof recorded.last.bytes);
    return recorded.result;
}

} // namespace

extern "C" int fapi_mch_add_entry(mch_entry *entry)
{
    return record("fapi_mch_add_entry", entry);
}

extern "C" int fapi_mch_update_entry(mch_entry *entry)
{
    return record("fapi_mch_update_entry", entry);
}

extern "C" int fapi_mch_del_entry(mch_entry *entry)
{
    return record("fapi_mch_del_entry", entry);
}
