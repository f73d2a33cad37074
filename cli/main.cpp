// SPDX-License-Identifier: MIT
#include "run.h"

#include <cstdio>

[[gnu::visibility("default")]] int main(int argc, char *argv[])
{
    // Each line goes out as it is printed, so that in a log that holds both
    // streams it stands in order with the option parser's messages on stderr.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return tarnel_run(argc, argv);
}
