// SPDX-License-Identifier: MIT
// tarnel_invoke_fapi and tarnel_print_usage, called in-process as another
// caller of the exported functions would, against a recording library.

#include "expected_usage.h"
#include "invoke_fapi.h"
#include "recording_library.h"
#include "row_name.h"
#include "usage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void fill_pattern(mch_entry &entry)
{
    auto *bytes = reinterpret_cast<unsigned char *>(&entry);
    for (size_t i = 0; i < sizeof entry; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 1);
}

struct dispatch_case {
    const char *name;
    int operation;
    const char *function;
    int library_result;
};

class Dispatch : public testing::TestWithParam<dispatch_case> {};

TEST_P(Dispatch, CallsOneOperationWithTheEntryAndReturnsItsResult)
{
    const dispatch_case &c = GetParam();
    mch_entry entry;
    fill_pattern(entry);
    mch_entry before;
    std::memcpy(&before, &entry, sizeof entry);
    reset_recording_library(c.library_result);

    testing::internal::CaptureStdout();
    const int result = tarnel_invoke_fapi(c.operation, &entry);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_EQ(result, c.library_result);
    ASSERT_EQ(recorded.call_count, 1);
    EXPECT_STREQ(recorded.last.function, c.function);
    EXPECT_EQ(recorded.last.address, &entry);
    EXPECT_EQ(std::memcmp(recorded.last.bytes, &before, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&entry, &before, sizeof before), 0);
}

// The codes are numbers of the exported interface, written as numbers here:
// the names MCH_OP_* would follow a change of them.
INSTANTIATE_TEST_SUITE_P(Codes, Dispatch,
                         testing::Values(dispatch_case{"0_adds", 0, "fapi_mch_add_entry", 0},
                                         dispatch_case{"1_updates", 1, "fapi_mch_update_entry", 5},
                                         dispatch_case{"2_deletes", 2, "fapi_mch_del_entry", -7},
                                         dispatch_case{"the_smallest_result_comes_back", 0,
                                                       "fapi_mch_add_entry", INT_MIN}),
                         rule_name<dispatch_case>);

class UnknownOperation : public testing::TestWithParam<int> {};

TEST_P(UnknownOperation, PrintsTheMessageAndCallsNothing)
{
    mch_entry entry;
    fill_pattern(entry);
    reset_recording_library(0);

    testing::internal::CaptureStdout();
    const int result = tarnel_invoke_fapi(GetParam(), &entry);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n Invalid Operation... \n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(recorded.call_count, 0);
}

INSTANTIATE_TEST_SUITE_P(Codes, UnknownOperation, testing::Values(3, -1, INT_MAX, INT_MIN));

TEST(Usage, PrintsTwoLines)
{
    testing::internal::CaptureStdout();
    const int result = tarnel_print_usage();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), usage_text);
    EXPECT_GE(result, 0);
}

// Standard output onto /dev/full, where every write fails, in a child.
void stdout_to_dev_full()
{
    std::fflush(stdout);
    const int full = open("/dev/full", O_WRONLY);
    if (full < 0 || dup2(full, STDOUT_FILENO) < 0)
        _exit(2);
}

// In a child process, whose standard output can be spoilt: onto /dev/full,
// unbuffered, so that each puts writes at once, as under main's line
// buffering, and fails.
TEST(Usage, ReturnsEOFWhenTheLinesCannotBeWritten)
{
    EXPECT_EXIT(
        {
            stdout_to_dev_full();
            std::setvbuf(stdout, nullptr, _IONBF, 0);
            _exit(tarnel_print_usage() == EOF ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Only the second line fails: stdout on /dev/full, fully buffered in 128
// bytes, which hold the first line (9 bytes) but not the second, whose puts
// must write, and fails. (glibc writes through a smaller buffer at once.)
TEST(Usage, ReturnsEOFWhenOnlyTheLastLineCannotBeWritten)
{
    EXPECT_EXIT(
        {
            stdout_to_dev_full();
            static char buffer[128];
            std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
            _exit(tarnel_print_usage() == EOF ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
