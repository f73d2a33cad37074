// SPDX-License-Identifier: MIT
#ifndef TARNEL_REQUEST_H
#define TARNEL_REQUEST_H

#include "mch_entry.h"

enum class request_status {
    complete, // every value was taken: the request may be sent
    refused,  // a value or an argument was not acceptable; each was reported
    usage,    // the options cannot be read: the usage is to be shown
};

// Applies the options in command-line order to the entry and the operation.
// Option reading stops at the first argument that is not an option, and at
// "--"; tarnel takes no operands, so any argument left there refuses the run.
request_status read_request(int argc, char *argv[], mch_entry &entry, int &operation);

#endif
