// SPDX-License-Identifier: MIT
#include "run.h"

#include "invoke_fapi.h"
#include "request.h"
#include "usage.h"

#include <safe_mem_lib.h>

int tarnel_run(int argc, char *argv[])
{
    mch_entry entry;
    memset_s(&entry, sizeof entry, 0, sizeof entry);
    int operation = MCH_OP_ADD;

    switch (read_request(argc, argv, entry, operation)) {
    case request_status::complete:
        return tarnel_exit_value(tarnel_invoke_fapi(operation, &entry));
    case request_status::refused:
        return -1;
    case request_status::usage:
        break;
    }
    tarnel_print_usage();
    return -1;
}
