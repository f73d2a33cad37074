// SPDX-License-Identifier: MIT
#include "run.h"

#include "invoke_fapi.h"
#include "options.h"
#include "usage.h"

namespace {

// The parent sees only the low 8 bits of the exit value: a result that is
// not 0 but whose low 8 bits are (256, -256) would read as success, so it
// gives 1. Any other result stays as it is.
constexpr int exit_value(int result)
{
    return result != 0 && (static_cast<unsigned>(result) & 0xffU) == 0 ? 1 : result;
}

} // namespace

int tarnel_run(int argc, char *argv[])
{
    request req;
    clear_request(req);

    switch (read_request(argc, argv, req)) {
    case read_status::taken:
        return exit_value(tarnel_invoke_fapi(req.operation, &req.entry));
    case read_status::refused:
        break;
    case read_status::usage:
        tarnel_print_usage();
        break;
    }
    // Nothing was sent. tarnel has always ended so, and scripts test for the
    // 255 that the shell sees.
    return -1;
}
