// SPDX-License-Identifier: MIT
// libFuzzer target: each input, split on NUL bytes, is an argument vector for
// tarnel_run, the code that main runs, with the library's operations
// recorded in-process. Besides the sanitizers' own checks, each run must send
// at most one request and nothing when an argument is left after the options,
// end with -1 when nothing was sent or with the library's result when it was,
// never with low 8 bits of zero for a failed request, and send only an entry
// a device can read, whose names are no options taken for missing names.

#include "recording_library.h"
#include "run.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unistd.h>

namespace {

constexpr size_t max_arguments = 32;
constexpr size_t max_argument_length = 64;
// What the library returns, chosen by the input's size: success, failures
// that the parent would see as 0 unless mended, and plain failures.
constexpr int library_results[] = {0, 7, 256, -256, INT_MIN, 512, -1, 257};

char program_name[] = "tarnel";
char argument_storage[max_arguments][max_argument_length + 1];
char *argument_vector[max_arguments + 2];

int make_arguments(const uint8_t *data, size_t size)
{
    int count = 0;
    argument_vector[count++] = program_name;
    size_t start = 0;
    while (start < size && static_cast<size_t>(count) <= max_arguments) {
        const uint8_t *piece = data + start;
        const auto *end = static_cast<const uint8_t *>(std::memchr(piece, '\0', size - start));
        const size_t length = end != nullptr ? static_cast<size_t>(end - piece) : size - start;
        const size_t kept = length < max_argument_length ? length : max_argument_length;
        char *argument = argument_storage[count - 1];
        std::memcpy(argument, piece, kept);
        argument[kept] = '\0';
        argument_vector[count++] = argument;
        start += length + 1;
    }
    argument_vector[count] = nullptr;
    return count;
}

// Standard error as it was before libFuzzer's -close_fd_mask closed it, so
// that a broken rule is named in the log beside the crash it causes.
int report_fd = STDERR_FILENO;

void require(bool condition, const char *what)
{
    if (!condition) {
        dprintf(report_fd, "tarnel_fuzz: %s\n", what);
        std::abort();
    }
}

bool name_is_terminated(const char (&name)[MCH_IFNAME_SIZE])
{
    return std::memchr(name, '\0', MCH_IFNAME_SIZE) != nullptr;
}

void check_sent_entry(const unsigned char (&bytes)[sizeof(mch_entry)])
{
    mch_entry entry;
    std::memcpy(&entry, bytes, sizeof entry);
    require(name_is_terminated(entry.lan_ifname), "LAN name without its NUL in 20 bytes");
    require(name_is_terminated(entry.wan_ifname), "WAN name without its NUL in 20 bytes");
    require(entry.lan_ifname[0] != '-' && entry.wan_ifname[0] != '-',
            "a name that begins with '-', an option taken for a missing name");
    require(entry.grp_ip.ip_type == MCH_IP_V4 || entry.grp_ip.ip_type == MCH_IP_V6,
            "group address of an unknown kind");
    require(entry.src_ip.ip_type == MCH_IP_V4 || entry.src_ip.ip_type == MCH_IP_V6,
            "source address of an unknown kind");
    require(bytes[98] == 0 && bytes[99] == 0, "tail bytes not zero");
}

} // namespace

// libFuzzer calls this before it closes the descriptors that -close_fd_mask names.
extern "C" int LLVMFuzzerInitialize(int * /*argc*/, char *** /*argv*/)
{
    report_fd = dup(STDERR_FILENO);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int count = make_arguments(data, size);
    const int library_result = library_results[size % std::size(library_results)];
    // glibc and musl both take 0 as a full reset of getopt's state.
    optind = 0;
    reset_recording_library(library_result);

    const int status = tarnel_run(count, argument_vector);

    require(recorded.call_count <= 1, "more than one library operation in a run");
    if (recorded.call_count == 1) {
        // optind is where getopt's reading ended: every argument was read.
        require(optind >= count, "a request was sent with an argument left unread");
        require(status == library_result || (status == 1 && (library_result & 0xff) == 0),
                "a sent request did not end with the library's result");
        require(library_result == 0 || (status & 0xff) != 0,
                "a failed request ended with an exit status that reads as success");
        check_sent_entry(recorded.last.bytes);
    } else {
        require(status == -1, "a run that sent nothing did not end with -1");
    }
    return 0;
}
