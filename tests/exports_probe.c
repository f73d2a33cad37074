/* SPDX-License-Identifier: MIT */
/*
 * Preloaded into the tarnel executable, calls one of the functions it exports
 * before main, as other code in its process would, and ends the process:
 *   TARNEL_EXPORTS_PROBE="invoke CODE"  tarnel_invoke_fapi(CODE, a zero entry)
 *   TARNEL_EXPORTS_PROBE=usage          tarnel_print_usage()
 *   TARNEL_EXPORTS_PROBE=main           main(2, {"tarnel", "-M"}), found by name
 * It prints "result N" on standard error and exits 0. The names are left
 * for the loader to find in the executable, weakly: in a process that does
 * not export the two functions, such as the shell of a wrapper that starts tarnel, it does
 * nothing, and a tarnel that does not export them runs as usual, which the
 * test sees.
 */
#include "invoke_fapi.h"
#include "usage.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#pragma weak tarnel_invoke_fapi
#pragma weak tarnel_print_usage
#pragma weak main

int main(int argc, char *argv[]);

__attribute__((constructor)) static void probe(void)
{
    const char *what = getenv("TARNEL_EXPORTS_PROBE");
    mch_entry entry;
    int result;

    if (what == NULL || tarnel_invoke_fapi == NULL || tarnel_print_usage == NULL)
        return;
    /* As main sets it, before either function prints. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    if (strncmp(what, "invoke ", 7) == 0) {
        memset(&entry, 0, sizeof entry);
        result = tarnel_invoke_fapi(atoi(what + 7), &entry);
    } else if (strcmp(what, "usage") == 0) {
        result = tarnel_print_usage();
    } else if (strcmp(what, "main") == 0) {
        /* A main that is not exported is not found: tarnel then runs as usual. */
        char name[] = "tarnel", option[] = "-M";
        char *argv[] = {name, option, NULL};
        if (main == NULL)
            return;
        result = main(2, argv);
    } else {
        fprintf(stderr,
                "probe: TARNEL_EXPORTS_PROBE=\"%s\" is not \"invoke CODE\", usage or main\n", what);
        _exit(2);
    }
    fprintf(stderr, "result %d\n", result);
    _exit(0);
}
