// SPDX-License-Identifier: MIT
// read_request and tarnel_run in-process, for what no run of the executable
// shows: a refused value sends nothing, so only here can it be seen that it
// changed nothing; and a new process's stack is zero, so only here can a byte
// that the run leaves unset show. The value readers keep their destinations
// themselves (values_test.cpp); the operation is stored by the options,
// without a reader.

#include "options.h"
#include "recording_library.h"
#include "row_name.h"
#include "run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct refused_case {
    const char *name; // the rule the row pins
    std::vector<std::string> arguments;
    int operation; // the request's operation afterwards; its entry stays all zero
};

const refused_case refused_cases[] = {
    {"a_refused_operation_leaves_the_one_in_effect", {"-O", "DEL", "-O", "XYZ"}, MCH_OP_DEL},
    {"an_empty_operation_leaves_the_one_in_effect", {"-O", "MOD", "-O", ""}, MCH_OP_MOD},
};

class RefusedValue : public testing::TestWithParam<refused_case> {};

TEST_P(RefusedValue, ChangesNothingInTheRequest)
{
    const refused_case &c = GetParam();
    char program[] = "tarnel";
    std::vector<std::string> words = c.arguments;
    std::vector<char *> argv{program};
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    request req;
    clear_request(req);
    request expected;
    std::memcpy(&expected, &req, sizeof req);
    expected.operation = c.operation;

    optind = 0; // glibc and musl both take 0 as a full reset of getopt's state
    testing::internal::CaptureStdout();
    const read_status status = read_request(static_cast<int>(argv.size() - 1), argv.data(), req);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");

    EXPECT_EQ(status, read_status::refused);
    EXPECT_EQ(req.operation, expected.operation);
    EXPECT_EQ(std::memcmp(&req.entry, &expected.entry, sizeof req.entry), 0);
}

INSTANTIATE_TEST_SUITE_P(Options, RefusedValue, testing::ValuesIn(refused_cases),
                         rule_name<refused_case>);

// Fills the stack below the caller with a pattern, where the next call's
// frame will be.
[[gnu::noinline]] void dirty_stack()
{
    volatile unsigned char junk[4096];
    for (size_t i = 0; i < sizeof junk; ++i)
        junk[i] = 0xa5;
}

TEST(Run, SendsTheEntryClearedToItsLastByteOnADirtyStack)
{
    char program[] = "tarnel";
    char *argv[] = {program, nullptr};
    reset_recording_library(0);
    optind = 0;

    dirty_stack();
    EXPECT_EQ(tarnel_run(1, argv), 0);

    ASSERT_EQ(recorded.call_count, 1);
    EXPECT_STREQ(recorded.last.function, "fapi_mch_add_entry");
    const auto *bytes = reinterpret_cast<const char *>(recorded.last.bytes);
    EXPECT_EQ(std::string(bytes, sizeof recorded.last.bytes), std::string(sizeof(mch_entry), '\0'));
}

} // namespace
