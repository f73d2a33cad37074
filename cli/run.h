// SPDX-License-Identifier: MIT
#ifndef TARNEL_RUN_H
#define TARNEL_RUN_H

// The whole program: reads the request from the command line and sends it, or
// shows the usage. Returns the exit value: the library's result, mended so
// that no failure reads as success, or -1 when nothing was sent.
int tarnel_run(int argc, char *argv[]);

#endif
