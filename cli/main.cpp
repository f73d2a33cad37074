// SPDX-License-Identifier: MIT
#include "run.h"

int main(int argc, char *argv[])
{
    return tarnel_run(argc, argv);
}
