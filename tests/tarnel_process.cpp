// SPDX-License-Identifier: MIT
#include "tarnel_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, so a requests file that was never created gives no
// calls instead of an error.
std::string read_file(const std::string &path)
{
    std::string content;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return content;
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, count);
    std::fclose(file);
    return content;
}

// Each record is a header line, the function's name, a blank and the entry's size in decimal,
// followed by the raw bytes of one mch_entry. The entry is taken by length, since its bytes may
// include a newline. A truncated record fails the test, and the calls read before it are still
// returned.
std::vector<library_call> parse_requests(const std::string &content)
{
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
        // A header without a blank fails here too: npos + 1 wraps to 0, so the whole header is
        // compared with the size.
        EXPECT_EQ(header.substr(blank + 1), std::to_string(sizeof(mch_entry))) << header;
        position = line_end + 1;
        // position is at most content.size() here, as the newline was found inside content, so the
        // unsigned subtraction cannot wrap.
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

// Appends the blank-separated words of text.
void append_words(const char *text, std::vector<std::string> &words)
{
    std::string word;
    // The terminating NUL is handled like a blank before the loop ends, so the last word is kept.
    // Runs of blanks add no empty words, and quotes have no special meaning.
    for (const char *c = text;; ++c) {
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

} // namespace

// Runs tarnel once in a fresh temporary directory, waits for it to end, then reads back its
// streams and the recorded requests. The command line is the wrapper's words, the emulator's
// words, tarnel's path and the arguments, in that order.
tarnel_outcome run_tarnel(const std::vector<std::string> &arguments,
                          const library_behaviour &library, output streams)
{
    // mkdtemp replaces the six X characters in place, so the paths below must be built after it.
    std::string directory = testing::TempDir() + "tarnel-run-XXXXXX";
    if (mkdtemp(directory.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        return {};
    }
    const std::string out_path = directory + "/out";
    const std::string err_path = directory + "/err";
    const std::string own_requests = directory + "/requests";
    const std::string requests_path = library.requests != nullptr ? library.requests : own_requests;

    std::vector<std::string> words;
    if (const char *wrapper = std::getenv("TARNEL_TEST_WRAPPER"))
        append_words(wrapper, words);
    append_words(TARNEL_EMULATOR, words); // a cross build's: tarnel is the target's
    const bool emulated = TARNEL_EMULATOR[0] != '\0';
    if (library.safe == safeclib::without_slack && emulated) {
        // Set for the target's loader alone, not for the emulator's own.
        words.emplace_back("-E");
        words.push_back(std::string("LD_PRELOAD=") + TARNEL_SAFECLIB_WITHOUT_SLACK);
    }
    words.emplace_back(TARNEL_PATH);
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv points into the strings of words, which must not grow or change from here until execvp.
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // A sanitized tarnel checks that the sanitizer's runtime comes first
    // among the libraries loaded: the preloaded stand-in, which replaces two
    // functions of safeclib and nothing of the runtime's, comes before it.
    const char *asan_options = std::getenv("ASAN_OPTIONS");
    // The added option goes last because a later setting overrides an earlier one: "a=1" becomes
    // "a=1:verify_asan_link_order=0".
    const std::string preload_asan_options =
        (asan_options != nullptr ? std::string(asan_options) + ":" : std::string()) +
        "verify_asan_link_order=0";

    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Sharing one descriptor gives both streams a single file offset, so their writes follow
        // each other. Opening the file twice would let them overwrite one another.
        const int err = streams == output::one_file
                            ? out
                            : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        // tarnel carries no RUNPATH: the loader is pointed at the stand-ins.
        setenv("LD_LIBRARY_PATH", TARNEL_LIBRARY_PATH, 1);
        setenv("BRISOLT_STANDIN_REQUESTS", requests_path.c_str(), 1);
        // Under an emulator the preload was already passed on the command line with -E.
        if (library.safe == safeclib::without_slack && !emulated) {
            setenv("LD_PRELOAD", TARNEL_SAFECLIB_WITHOUT_SLACK, 1);
            setenv("ASAN_OPTIONS", preload_asan_options.c_str(), 1);
        }
        // Both settings are cleared when not asked for, so that values in the test's own
        // environment do not reach tarnel.
        if (library.quiet)
            setenv("BRISOLT_STANDIN_QUIET", "1", 1);
        else
            unsetenv("BRISOLT_STANDIN_QUIET");
        if (library.result.empty())
            unsetenv("BRISOLT_STANDIN_RESULT");
        else
            setenv("BRISOLT_STANDIN_RESULT", library.result.c_str(), 1);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails. The parent sees 127 as an ordinary exit status, as it does
        // 126 for a failed setup.
        _exit(127);
    }
    tarnel_outcome outcome;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "could not run " << TARNEL_PATH;
        return outcome;
    }
    if (WIFEXITED(status))
        outcome.exit_status = WEXITSTATUS(status);
    else
        ADD_FAILURE() << "tarnel ended by signal " << WTERMSIG(status);
    outcome.out = read_file(out_path);
    outcome.err = read_file(err_path);
    // When the caller names the requests file, it is not read and calls stays empty.
    if (library.requests == nullptr)
        outcome.calls = parse_requests(read_file(own_requests));
    // Some of these files may not exist, such as err with one shared file, so results are ignored.
    // rmdir needs the directory empty and comes last.
    for (const std::string &path : {out_path, err_path, own_requests})
        std::remove(path.c_str());
    rmdir(directory.c_str());
    return outcome;
}

// Breaks the line after every twentieth byte (i = 19, 39, ...), so that a failed comparison shows
// which part of the entry differs.
std::string hex_dump(const entry_bytes &bytes)
{
    std::string text;
    char byte[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(byte, sizeof byte, "%02x", bytes[i]);
        text += byte;
        text += (i % 20 == 19) ? '\n' : ' ';
    }
    return text;
}
