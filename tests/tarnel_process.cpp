// SPDX-License-Identifier: MIT
#include "tarnel_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a program in a child process under a chosen mix of libraries, streams and environment, and
// gathers its output, its end and the library calls recorded on the way. run_tarnel makes a
// temporary directory, settles paths, argument list and library path, then forks; the child
// redirects its descriptors, sets its environment and calls execvp, while the parent waits.
// Results come back through the wait status and files in that directory, which are read before
// they are deleted. Problems in the helpers are non-fatal test failures, so the calling test goes
// on with an empty or partial result.
void write_file(const std::string &path, const std::string &content)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(content.data(), 1, content.size(), file) != content.size())
        ADD_FAILURE() << "cannot write " << path << ": " << std::strerror(errno);
    if (file != nullptr)
        std::fclose(file);
}

// Appends the blank-separated words of text.
void append_words(const char *text, std::vector<std::string> &words)
{
    std::string word;
    for (const char *c = text;; ++c) {
        // The closing null counts as a blank, so the last word is pushed before the loop ends.
        // Empty words are dropped: "a  b " gives "a" and "b". There is no quoting, so a word can't
        // contain a blank.
        if (*c == ' ' || *c == '\0') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            if (*c == '\0')
                break;
        } else {
            word += *c;
        }
    }
}

// TARNEL_LIBRARY_PATH: libbrisolt's folder, then safeclib's where tarnel
// loads its stand-in.
std::string after_libbrisolt()
{
    const std::string path = TARNEL_LIBRARY_PATH;
    const size_t colon = path.find(':');
    // The colon is kept, so the result can be appended straight to another folder: "/a:/b" gives
    // ":/b".
    return colon == std::string::npos ? std::string() : path.substr(colon);
}

std::string library_path(libraries found, const std::string &empty_folder)
{
    switch (found) {
    case libraries::no_libbrisolt:
        return empty_folder + after_libbrisolt();
    case libraries::no_libsafec: {
        const std::string path = TARNEL_LIBRARY_PATH;
        // Without a colon, find gives npos and substr returns the whole path.
        return path.substr(0, path.find(':'));
    }
    case libraries::without_del:
        return TARNEL_BRISOLT_WITHOUT_DEL + after_libbrisolt();
    case libraries::stand_ins:
        break;
    }
    return TARNEL_LIBRARY_PATH;
}

// Points descriptor to at a pipe whose read end is closed.
bool unread_pipe(int to)
{
    int ends[2];
    // With no reader left, a write raises SIGPIPE, or fails with EPIPE where that signal is
    // ignored.
    return pipe(ends) == 0 && close(ends[0]) == 0 && dup2(ends[1], to) >= 0;
}

// Leaves a run's standard output, and its arguments one a line, in a file
// of its own in TARNEL_TEST_OUTPUTS, when that is set.
void leave_output(const std::vector<std::string> &arguments, const std::string &out)
{
    const char *folder = std::getenv("TARNEL_TEST_OUTPUTS");
    if (folder == nullptr || *folder == '\0')
        return;
    std::string path = std::string(folder) + "/run-XXXXXX";
    // mkstemp fills in the X's in place and creates the file, so concurrent runs get different
    // names; write_file then reopens it by name.
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        ADD_FAILURE() << "mkstemp in " << folder << ": " << std::strerror(errno);
        return;
    }
    close(fd);
    std::string words;
    for (const std::string &argument : arguments)
        words += argument + "\n";
    write_file(path, out);
    write_file(path + ".arguments", words);
}

} // namespace

std::string read_file(const std::string &path)
{
    std::string content;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    // A missing file reads as an empty one. run_tarnel relies on this: err_path isn't created when
    // standard error shares standard output's file or goes to a pipe.
    if (file == nullptr)
        return content;
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, count);
    std::fclose(file);
    return content;
}

// Each record is a line with the function's name, a blank and the entry's size, followed by the
// raw entry. The entry is taken by length, since its bytes may include a newline. On truncation
// the records already read are returned.
std::vector<library_call> read_requests(const std::string &path)
{
    const std::string content = read_file(path);
    std::vector<library_call> calls;
    size_t position = 0;
    while (position < content.size()) {
        const size_t line_end = content.find('\n', position);
        if (line_end == std::string::npos) {
            ADD_FAILURE() << "truncated request header in the stand-in's file";
            break;
        }
        const std::string header = content.substr(position, line_end - position);
        const size_t blank = header.find(' ');
        library_call call;
        call.function = header.substr(0, blank);
        // Without a blank, npos + 1 wraps to 0 and the whole header is compared, so the mismatch
        // is reported. Reading continues regardless.
        EXPECT_EQ(header.substr(blank + 1), std::to_string(sizeof(mch_entry))) << header;
        position = line_end + 1;
        if (content.size() - position < call.entry.size()) {
            ADD_FAILURE() << "truncated entry in the stand-in's file";
            break;
        }
        std::memcpy(call.entry.data(), content.data() + position, call.entry.size());
        position += call.entry.size();
        calls.push_back(call);
    }
    return calls;
}

tarnel_outcome run_tarnel(const std::vector<std::string> &arguments,
                          const library_behaviour &library, const process_settings &settings)
{
    std::string directory = testing::TempDir() + "tarnel-run-XXXXXX";
    if (mkdtemp(directory.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        return {};
    }
    const std::string out_path = directory + "/out";
    const std::string err_path = directory + "/err";
    const std::string own_requests = directory + "/requests";
    const std::string empty_folder = directory + "/empty";
    // With a caller's file, outcome.calls stays empty and the file is left in place for the
    // caller.
    const std::string requests_path = library.requests != nullptr ? library.requests : own_requests;
    if (settings.found == libraries::no_libbrisolt && mkdir(empty_folder.c_str(), 0700) != 0)
        ADD_FAILURE() << "mkdir: " << std::strerror(errno);

    // What is preloaded into the program alone: a stand-in of safeclib, or
    // the exports probe.
    const char *preload = nullptr;
    if (library.safe == safeclib::without_slack)
        preload = TARNEL_SAFECLIB_WITHOUT_SLACK;
    if (settings.probe != nullptr)
        preload = TARNEL_EXPORTS_PROBE;
    // The loader splits LD_PRELOAD at blanks, and a build folder may hold one:
    // the library is preloaded by its name, found in its folder on the
    // library path, which is split at colons alone.
    std::string preload_name, preload_folder;
    if (preload != nullptr) {
        const std::string path = preload;
        const std::size_t slash = path.rfind('/');
        // "/b d/libx.so" gives "libx.so" and "/b d". Without a slash, npos + 1 is 0 and the whole
        // path is the name.
        preload_name = path.substr(slash + 1);
        preload_folder = slash == std::string::npos ? "." : path.substr(0, slash);
    }

    std::vector<std::string> words;
    if (const char *wrapper = std::getenv("TARNEL_TEST_WRAPPER"))
        append_words(wrapper, words);
    append_words(TARNEL_EMULATOR, words); // a cross build's: tarnel is the target's
    const bool emulated = TARNEL_EMULATOR[0] != '\0';
    if (preload != nullptr && emulated) {
        // Set for the target's loader alone, not for the emulator's own.
        words.emplace_back("-E");
        words.push_back("LD_PRELOAD=" + preload_name);
    }
    words.emplace_back(settings.program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of words, which must not change from here until execvp.
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // A sanitized tarnel checks that the sanitizer's runtime comes first
    // among the libraries loaded: a preloaded library, which replaces nothing
    // of the runtime's, comes before it.
    const char *asan_options = std::getenv("ASAN_OPTIONS");
    const std::string preload_asan_options =
        (asan_options != nullptr ? std::string(asan_options) + ":" : std::string()) +
        "verify_asan_link_order=0";
    // The preload's folder goes last, so the folders chosen by library_path are searched first.
    const std::string libraries_found = library_path(settings.found, empty_folder) +
                                        (preload != nullptr ? ":" + preload_folder : std::string());

    // fork copies unwritten stdio buffers; flushing here, and leaving the child by _exit, keeps
    // that data from being written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        int out = -1;
        switch (settings.out) {
        case standard_output::file:
        case standard_output::shared_with_err:
            out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            break;
        case standard_output::full_device:
            out = open("/dev/full", O_WRONLY);
            break;
        case standard_output::unread_pipe:
            // unread_pipe has already put the pipe on descriptor 1, so the later dup2 of 1 onto
            // itself changes nothing.
            out = unread_pipe(1) ? 1 : -1;
            break;
        }
        int err = -1;
        // Sharing reuses the descriptor instead of opening out_path again: both streams then have
        // one file offset and don't overwrite each other.
        if (settings.err == standard_error::unread_pipe)
            err = unread_pipe(2) ? 2 : -1;
        else if (settings.out == standard_output::shared_with_err)
            err = out;
        else
            err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Failed redirection ends as 126 and a failed execvp as 127; both reach the test as
        // ordinary exit statuses.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        // An ignored signal stays ignored across exec, so the disposition is set either way
        // instead of inherited.
        std::signal(SIGPIPE, settings.sigpipe_ignored ? SIG_IGN : SIG_DFL);
        // tarnel carries no RUNPATH: the loader is pointed at the stand-ins.
        setenv("LD_LIBRARY_PATH", libraries_found.c_str(), 1);
        setenv("BRISOLT_STANDIN_REQUESTS", requests_path.c_str(), 1);
        // Here and below, the unset branches keep values in the test's own environment from
        // reaching the program.
        if (settings.bind_now)
            setenv("LD_BIND_NOW", "1", 1);
        else
            unsetenv("LD_BIND_NOW");
        if (settings.probe != nullptr)
            setenv("TARNEL_EXPORTS_PROBE", settings.probe, 1);
        else
            unsetenv("TARNEL_EXPORTS_PROBE");
        if (preload != nullptr && !emulated) {
            setenv("LD_PRELOAD", preload_name.c_str(), 1);
            setenv("ASAN_OPTIONS", preload_asan_options.c_str(), 1);
        }
        if (library.quiet)
            setenv("BRISOLT_STANDIN_QUIET", "1", 1);
        else
            unsetenv("BRISOLT_STANDIN_QUIET");
        if (library.result.empty())
            unsetenv("BRISOLT_STANDIN_RESULT");
        else
            setenv("BRISOLT_STANDIN_RESULT", library.result.c_str(), 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    tarnel_outcome outcome;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "could not run " << settings.program;
        return outcome;
    }
    if (WIFEXITED(status)) {
        outcome.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
        // Numbered as shells do: signal 11 gives 139.
        outcome.exit_status = 128 + outcome.signal;
    }
    outcome.out = read_file(out_path);
    outcome.err = read_file(err_path);
    if (settings.out == standard_output::file)
        leave_output(arguments, outcome.out);
    if (library.requests == nullptr)
        outcome.calls = read_requests(own_requests);
    // rmdir removes only empty directories, so files go first and the inner folder before the
    // outer. Files or folders that this run never created are passed over silently.
    for (const std::string &path : {out_path, err_path, own_requests})
        std::remove(path.c_str());
    rmdir(empty_folder.c_str());
    rmdir(directory.c_str());
    return outcome;
}

// Settled when the tests are compiled, not by inspecting the program; in #if an undefined macro
// counts as 0.
bool tarnel_binds_lazily()
{
#if defined(__GLIBC__) && !TARNEL_BOUND_AT_START
    return true;
#else
    return false;
#endif
}

bool safeclib_is_a_stand_in()
{
    return !after_libbrisolt().empty();
}

std::string hex_dump(const entry_bytes &bytes)
{
    std::string text;
    char byte[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(byte, sizeof byte, "%02x", bytes[i]);
        text += byte;
        // Twenty bytes a line: 45 bytes give two full lines and a third of five, ending in a
        // blank.
        text += (i % 20 == 19) ? '\n' : ' ';
    }
    return text;
}
