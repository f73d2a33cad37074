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

// Sets req to what the command line starts from: an add of an entry cleared
// to 100 zero bytes, its padding included.
void clear_request(request &req);

// Applies the options in command-line order to req, which clear_request has
// set. Option reading stops at the first argument that is not an option, and
// at "--"; tarnel takes no operands, so any argument left there refuses the
// run.
read_status read_request(int argc, char *argv[], request &req);

#endif
