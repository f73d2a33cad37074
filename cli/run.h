// SPDX-License-Identifier: MIT
#ifndef TARNEL_RUN_H
#define TARNEL_RUN_H

// The whole program: reads the request from the command line and sends it, or
// shows the usage. Returns the exit value: the library's result, mended so
// that no failure reads as success, or -1 when nothing was sent.
int tarnel_run(int argc, char *argv[]);

// The exit value for a library result: the result itself, unless the low 8
// bits that the parent sees are all zero while the result is not, then 1.
constexpr int tarnel_exit_value(int result)
{
    return result != 0 && (static_cast<unsigned>(result) & 0xffU) == 0 ? 1 : result;
}

#endif
