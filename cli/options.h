// SPDX-License-Identifier: MIT
#ifndef TARNEL_OPTIONS_H
#define TARNEL_OPTIONS_H

#include "mch_entry.h"

// What the command line asks for: one operation on one entry.
struct request {
    int operation; // MCH_OP_ADD, MCH_OP_MOD or MCH_OP_DEL
    mch_entry entry;
};

enum class read_status {
    taken,   // every value was taken: the request may be sent
    refused, // a value or an argument was not acceptable; each was reported
    usage,   // the options cannot be read: the usage is to be shown
};

// Applies the options in command-line order to req, which the caller has set
// to an add of a cleared entry. Option reading stops at the first argument that is
// not an option, and at "--"; tarnel takes no operands, so any argument left
// there refuses the run.
read_status read_request(int argc, char *argv[], request &req);

#endif
