// SPDX-License-Identifier: MIT
#ifndef TARNEL_TESTS_TARNEL_PROCESS_H
#define TARNEL_TESTS_TARNEL_PROCESS_H

#include "mch_entry.h"

#include <array>
#include <string>
#include <vector>

using entry_bytes = std::array<unsigned char, sizeof(mch_entry)>;

// One operation the stand-in library received, as it appended it to its file.
struct library_call {
    std::string function;
    entry_bytes entry{};
};

struct tarnel_outcome {
    int exit_status = -1; // -1: the process did not exit normally
    std::string out;
    std::string err;
    std::vector<library_call> calls;
};

enum class safeclib {
    linked,        // the safeclib tarnel is linked with
    without_slack, // a stand-in, preloaded, that leaves the bytes after a copy's NUL
};

struct library_behaviour {
    std::string result; // BRISOLT_STANDIN_RESULT; empty: the stand-in's default
    bool quiet = true;  // BRISOLT_STANDIN_QUIET
    safeclib safe = safeclib::linked;
    // BRISOLT_STANDIN_REQUESTS, in place of the run's own file, which is then
    // neither read nor removed: calls stays empty.
    const char *requests = nullptr;
};

enum class output {
    separate, // standard output and error each into its own file
    one_file, // both into one file, as `>log 2>&1`; all of it lands in out
};

// Runs the built tarnel against the stand-in library, under the command in
// TARNEL_TEST_WRAPPER (split on blanks) when that is set, and under the
// emulator of a cross build.
tarnel_outcome run_tarnel(const std::vector<std::string> &arguments,
                          const library_behaviour &library = {}, output streams = output::separate);

std::string hex_dump(const entry_bytes &bytes);

#endif
