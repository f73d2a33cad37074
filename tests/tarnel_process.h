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
    // As a shell reports it: the exit status, or 128 + the signal that ended
    // the process.
    int exit_status = -1;
    int signal = 0; // the signal that ended it, or 0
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
    // neither read nor removed: calls stays empty (read_requests reads it).
    const char *requests = nullptr;
};

// The libraries the loader finds on LD_LIBRARY_PATH.
enum class libraries {
    stand_ins,     // the stand-in of libbrisolt, and safeclib's where it is built
    no_libbrisolt, // no libbrisolt.so at all
    no_libsafec,   // no libsafec (only where tarnel links safeclib's stand-in)
    without_del,   // a libbrisolt.so without fapi_mch_del_entry
};

enum class standard_output {
    file,            // a file of its own, read into out
    shared_with_err, // one file with standard error, as `>log 2>&1`; all of it lands in out
    unread_pipe,     // a pipe whose reader has gone
    full_device,     // /dev/full, where every write fails
};

enum class standard_error {
    file,        // a file of its own, read into err
    unread_pipe, // a pipe whose reader has gone
};

// How the process is started, beyond its arguments.
struct process_settings {
    libraries found = libraries::stand_ins;
    bool bind_now = false; // LD_BIND_NOW=1: every function bound at start
    standard_output out = standard_output::file;
    standard_error err = standard_error::file;
    bool sigpipe_ignored = false; // SIGPIPE ignored, as a parent may leave it; else as by default
    // TARNEL_EXPORTS_PROBE, with the exports probe preloaded (exports_probe.c).
    const char *probe = nullptr;
    const char *program = TARNEL_PATH; // what is run
};

// Runs the built tarnel (or settings.program) against the stand-in library,
// under the command in TARNEL_TEST_WRAPPER (split on blanks) when that is
// set, and under the emulator of a cross build. With TARNEL_TEST_OUTPUTS set
// to a folder, each run's arguments and standard output, where that is a file
// of its own, are left there too (tests/check_manual.sh reads them).
tarnel_outcome run_tarnel(const std::vector<std::string> &arguments,
                          const library_behaviour &library = {},
                          const process_settings &settings = {});

// The whole content of a file; empty where it cannot be read.
std::string read_file(const std::string &path);

// The requests that the stand-in appended to the file at path, in order: the
// one reader of its format.
std::vector<library_call> read_requests(const std::string &path);

// Whether this build binds tarnel's calls into its libraries when each is
// first made (glibc's lazy binding), rather than all at start (musl, -z now,
// -fno-plt, LD_BIND_NOW).
bool tarnel_binds_lazily();

// Whether tarnel loads a stand-in of safeclib, which a run can leave out.
bool safeclib_is_a_stand_in();

std::string hex_dump(const entry_bytes &bytes);

#endif
