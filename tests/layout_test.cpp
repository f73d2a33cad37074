// SPDX-License-Identifier: MIT
// The record's layout through the C header, on the target's ABI: the layout
// probe (layout_probe.c) fills an entry field by field, prints its size, its
// fields' offsets and its bytes, and hands it to the stand-in library. The
// bytes expected are placed at the offsets of the library's layout, each
// integer in the host's own byte order.

#include "tarnel_process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void put_int32(entry_bytes &bytes, size_t offset, int32_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

entry_bytes expected_entry()
{
    entry_bytes bytes{};
    std::memcpy(bytes.data(), "lan0", 4);
    std::memcpy(bytes.data() + 20, "wan0", 4);
    put_int32(bytes, 40, 1); // IPv6
    for (size_t i = 0; i < 16; ++i)
        bytes[44 + i] = static_cast<unsigned char>(0x10 + i);
    put_int32(bytes, 60, 0); // IPv4
    bytes[64] = 10;
    bytes[67] = 1;
    put_int32(bytes, 80, 0x01020304);
    put_int32(bytes, 84, 0x05060708);
    put_int32(bytes, 88, -2);
    for (size_t i = 0; i < 6; ++i)
        bytes[92 + i] = static_cast<unsigned char>(0xa0 + i);
    return bytes;
}

TEST(Layout, IsTheLibrarysAsPrintedAndAsReceived)
{
    library_behaviour library;
    library.quiet = false;
    const tarnel_outcome outcome = run_tarnel({}, library);

    EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
    const std::string expected = hex_dump(expected_entry());
    EXPECT_EQ(outcome.out, "size 100\noffsets 20 40 60 80 84 88 92 4\n" + expected);
    ASSERT_EQ(outcome.calls.size(), 1U);
    EXPECT_EQ(outcome.calls[0].function, "fapi_mch_add_entry");
    EXPECT_EQ(hex_dump(outcome.calls[0].entry), expected);
    EXPECT_NE(
        outcome.err.find("proto 16909060 sport 84281096 dport -2 mac a0:a1:a2:a3:a4:a5 -> 0\n"),
        std::string::npos)
        << outcome.err;
}

} // namespace
