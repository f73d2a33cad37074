// SPDX-License-Identifier: MIT
#ifndef TARNEL_STANDINS_RECORDING_LIBRARY_H
#define TARNEL_STANDINS_RECORDING_LIBRARY_H

#include "mch_entry.h"

// A test double of libbrisolt, in-process: definitions of the library's three
// operations that record what they receive, for the tests and the fuzzer,
// which link tarnel's code without libbrisolt. Allocates nothing.
struct recorded_call {
    const char *function;
    const mch_entry *address;
    unsigned char bytes[sizeof(mch_entry)];
};

struct recording_library {
    int result;         // what each operation returns
    int call_count;     // how many operations were called
    recorded_call last; // the latest of them
};

extern recording_library recorded;

void reset_recording_library(int result);

#endif
