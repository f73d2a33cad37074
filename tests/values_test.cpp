// SPDX-License-Identifier: MIT
// The readers of option values, called in-process: each row names the rule
// it pins. The address rows hold alike on glibc and musl, measured with both.
// Every reader starts on a destination filled with a pattern, so that a row
// shows which bytes it writes, and that a refused text writes none.

#include "row_name.h"
#include "values.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/socket.h>

// musl's inet_pton writes part of the destination before it fails ("1.2.3",
// "::1.2.3"), glibc's does not. This one, in front of the C library's, fills
// the destination whenever the C library's fails, so that a reader that
// converts into its destination is caught here as it would be on musl.
extern "C" int inet_pton(int family, const char *text, void *destination) noexcept
{
    using function = int (*)(int, const char *, void *);
    // RTLD_NEXT asks for the next definition after this one in the search order. A plain call to
    // inet_pton here would come back to this function and recurse without end. The static keeps
    // the pointer, so the lookup is done once.
    static const auto libc_inet_pton = reinterpret_cast<function>(dlsym(RTLD_NEXT, "inet_pton"));
    const int result = libc_inet_pton(family, text, destination);
    // inet_pton returns 1 only for a converted address, 0 for malformed text and -1 for an unknown
    // family, so both failures get the fill. 0xee differs from the tests' own pattern, so the fill
    // shows up as a write. 16 and 4 are the sizes of an IPv6 and an IPv4 address.
    if (result != 1)
        std::memset(destination, 0xee, family == AF_INET6 ? 16 : 4);
    // The result passes through unchanged: only the destination's bytes differ from a plain call,
    // not what the caller is told.
    return result;
}

namespace {

enum verdict { accepted, refused };

// The starting byte of the address, MAC and name destinations. It is neither 0x00 nor the 0xee of
// inet_pton above, and no accepted row below contains it, so a byte left alone can't be taken for
// one that was written.
constexpr unsigned char pattern = 0xa5;

// Gives two lower-case digits a byte, so byte i stands at characters 2i and 2i + 1. check_address
// relies on this fixed width, and the expected strings in the address tables on the lower case.
std::string hex(const void *bytes, size_t count)
{
    std::string text;
    char pair[3];
    for (size_t i = 0; i < count; ++i) {
        // The cast matters where char is signed: 0xa5 would become a negative int and print as
        // ffffffa5, which the three-byte buffer cuts to "ff".
        std::snprintf(pair, sizeof pair, "%02x", static_cast<const unsigned char *>(bytes)[i]);
        text += pair;
    }
    return text;
}

// Numbers.

struct number_case {
    const char *text;
    verdict expected;
    int32_t value;    // when accepted
    const char *name; // the rule the row pins
};

// Several refused numbers are picked for what a careless conversion would make of them: 4294967295
// cut to 32 bits is -1, and 4294967313 is 2^32 + 17, which would pass for a valid 17.
const number_case number_cases[] = {
    {"17", accepted, 17, "decimal digits"},
    {"0", accepted, 0, "zero alone"},
    {"2147483647", accepted, INT32_MAX, "up to 2147483647"},
    {"-2147483648", accepted, INT32_MIN, "down to -2147483648"},
    {"2147483648", refused, 0, "nothing above 2147483647"},
    {"-2147483649", refused, 0, "nothing below -2147483648"},
    {"4294967295", refused, 0, "no unsigned 32-bit number"},
    {"4294967313", refused, 0, "no wrap past 32 bits"},
    {"99999999999999999999", refused, 0, "no wrap past 64 bits"},
    {"18446744073709551633", refused, 0, "no wrap past 64 bits into range"}, // 2^64 + 17
    {"+5", accepted, 5, "an optional plus sign"},
    {"-5", accepted, -5, "an optional minus sign"},
    {"0017", accepted, 17, "leading zeros, and decimal still"},
    {"-0", accepted, 0, "minus zero is zero"},
    {"-00000000002147483648", accepted, INT32_MIN, "leading zeros do not count against the range"},
    {"", refused, 0, "not empty"},
    {"+", refused, 0, "not a plus sign alone"},
    {"-", refused, 0, "not a minus sign alone"},
    {" 5", refused, 0, "no leading blank"},
    {"5 ", refused, 0, "no trailing blank"},
    {"5\n", refused, 0, "no trailing newline"},
    {"- 5", refused, 0, "no blank after the sign"},
    {"--5", refused, 0, "one sign at most"},
    {"+-5", refused, 0, "one sign, not two kinds"},
    {"0x10", refused, 0, "no hexadecimal"},
    {"1e3", refused, 0, "no exponent"},
    {"1.0", refused, 0, "no fraction"},
    {"1,000", refused, 0, "no digit grouping"},
    {"5x", refused, 0, "nothing after the digits"},
};

class Number : public testing::TestWithParam<number_case> {};

TEST_P(Number, IsReadAsItsRuleSays)
{
    const number_case &c = GetParam();
    // 1515870810 in decimal, a value no accepted row has, so a reader that returns true without
    // storing anything fails too.
    constexpr int32_t untouched = 0x5a5a5a5a;
    int32_t value = untouched;
    EXPECT_EQ(read_int32(c.text, value), c.expected == accepted);
    EXPECT_EQ(value, c.expected == accepted ? c.value : untouched);
}

// The last argument names each test after its rule, as in
// Int32/Number.IsReadAsItsRuleSays/zero_alone, which can be given to --gtest_filter.
INSTANTIATE_TEST_SUITE_P(Int32, Number, testing::ValuesIn(number_cases), rule_name<number_case>);

// Addresses, in network byte order: bytes as written, whatever the host's order.

struct address_case {
    const char *text;
    verdict expected;
    const char *bytes; // when accepted, in hex: 4 bytes for IPv4, 16 for IPv6
    const char *name;  // the rule the row pins
};

// The shorthand, single-number, hexadecimal and leading-zero rows are forms that inet_aton takes,
// the last as octal. They fail if a reader is moved to that function.
const address_case v4_cases[] = {
    {"239.1.1.1", accepted, "ef010101", "four decimal numbers"},
    {"0.0.0.0", accepted, "00000000", "a zero alone is no leading zero"},
    {"255.255.255.255", accepted, "ffffffff", "each number up to 255"},
    {"256.1.1.1", refused, "", "no number above 255"},
    {"1.2.3.1000", refused, "", "no number of four digits"},
    {"01.2.3.4", refused, "", "no leading zeros in an IPv4 number"},
    {"1.2.3.04", refused, "", "no leading zeros in the last number either"},
    {"1.2.3", refused, "", "four numbers, not three"},
    {"127.1", refused, "", "no shorthand of fewer numbers"},
    {"1.2.3.4.5", refused, "", "four numbers, not five"},
    {"1..2.3", refused, "", "no empty number"},
    {"1.2.3.", refused, "", "no trailing dot"},
    {"4294967295", refused, "", "not the address as one number"},
    {"0x7f.0.0.1", refused, "", "decimal numbers only, no hexadecimal"},
    {"+1.2.3.4", refused, "", "no sign"},
    {" 1.2.3.4", refused, "", "no leading blank in an IPv4 address"},
    {"1.2.3.4 ", refused, "", "no trailing blank in an IPv4 address"},
    {"1.2.3.4/24", refused, "", "no prefix length"},
    {"1.2.3.4:80", refused, "", "no port"},
    {"", refused, "", "not an empty IPv4 address"},
    {"::ffff:1.2.3.4", refused, "", "no IPv6 text under i4"},
};

const address_case v6_cases[] = {
    {"ff05::2", accepted, "ff050000000000000000000000000002",
     "hex groups, a double colon for the zeros"},
    {"FF05::2", accepted, "ff050000000000000000000000000002", "upper-case hex digits"},
    {"::", accepted, "00000000000000000000000000000000",
     "a double colon alone is the unspecified address"},
    {"::1", accepted, "00000000000000000000000000000001", "a double colon at the start"},
    {"1:2:3:4:5:6:7:8", accepted, "00010002000300040005000600070008",
     "eight groups without a double colon"},
    {"1:2:3:4:5:6:7::", accepted, "00010002000300040005000600070000",
     "a double colon may stand for one group"},
    {"0000:00ab::1", accepted, "000000ab000000000000000000000001",
     "leading zeros in a group of four digits"},
    {"::ffff:1.2.3.4", accepted, "00000000000000000000ffff01020304", "an embedded IPv4 address"},
    {"1:2:3:4:5::1.2.3.4", accepted, "00010002000300040005000001020304",
     "an embedded IPv4 address after a double colon"},
    {"1:2:3:4:5:6:1.2.3.4", accepted, "00010002000300040005000601020304",
     "an embedded IPv4 address after six groups"},
    {"1:2:3:4:5:6:7:1.2.3.4", refused, "", "an embedded IPv4 address takes two groups"},
    {"::01.2.3.4", refused, "", "no leading zeros in an embedded IPv4 number"},
    {"::1.2.3", refused, "", "an embedded IPv4 address has four numbers"},
    {"fe80::1%eth0", refused, "", "no zone id"},
    {"[::1]", refused, "", "no brackets"},
    {"fe80::1/64", refused, "", "no prefix length in an IPv6 address"},
    {"1::2::3", refused, "", "one double colon at most"},
    {"1:2:3:4:5:6:7", refused, "", "seven groups need a double colon"},
    {"1:2:3:4:5:6:7:8:9", refused, "", "eight groups at most"},
    {"12345::1", refused, "", "four hex digits a group at most"},
    {"::g", refused, "", "hex digits only"},
    {":1::2", refused, "", "no lone leading colon"},
    {"1::2:", refused, "", "no lone trailing colon"},
    {":::", refused, "", "no three colons"},
    {" ::1", refused, "", "no leading blank in an IPv6 address"},
    {"::1 ", refused, "", "no trailing blank in an IPv6 address"},
    {"", refused, "", "not an empty IPv6 address"},
    {"239.1.1.1", refused, "", "no plain IPv4 text under i6"},
};

// Builds the whole address expected after the call, then compares the result, the kind and the
// bytes separately, so that one failure doesn't hide the others.
void check_address(const address_case &c, int kind)
{
    mch_ipaddr address;
    std::memset(&address, pattern, sizeof address);
    // Copied while address still holds only the pattern. For a refused text it stays that way, so
    // ip_type too must come back unwritten.
    mch_ipaddr expected = address;
    // The bytes that a refused text, or an IPv4 address, leaves as they were.
    std::string expected_addr = hex(expected.addr, sizeof expected.addr);
    if (c.expected == accepted) {
        expected.ip_type = kind;
        expected_addr.replace(0, std::strlen(c.bytes), c.bytes);
    }

    EXPECT_EQ(read_ip_address(c.text, kind, address), c.expected == accepted);
    EXPECT_EQ(address.ip_type, expected.ip_type);
    EXPECT_EQ(hex(address.addr, sizeof address.addr), expected_addr);
}

class V4Address : public testing::TestWithParam<address_case> {};

// The kinds as numbers of the library's interface, not the header's names,
// which would follow a change of them.
TEST_P(V4Address, IsReadAsItsRuleSays)
{
    check_address(GetParam(), 0);
}

INSTANTIATE_TEST_SUITE_P(V4, V4Address, testing::ValuesIn(v4_cases), rule_name<address_case>);

class V6Address : public testing::TestWithParam<address_case> {};

TEST_P(V6Address, IsReadAsItsRuleSays)
{
    // The kind decides how the text is read, not its look: each table ends with a text of the
    // other family that has to be refused.
    check_address(GetParam(), 1);
}

INSTANTIATE_TEST_SUITE_P(V6, V6Address, testing::ValuesIn(v6_cases), rule_name<address_case>);

// MAC addresses.

struct mac_case {
    const char *text;
    verdict expected;
    uint8_t bytes[MCH_MAC_SIZE]; // when accepted
    const char *name;            // the rule the row pins
};

// A sign, a 0x prefix and leading blanks are things strtoul and sscanf's %x accept by themselves.
// The rows with them fail if the groups are handed to such a function unchecked.
const mac_case mac_cases[] = {
    {"01:00:5e:01:01:01",
     accepted,
     {0x01, 0x00, 0x5e, 0x01, 0x01, 0x01},
     "six groups of two hex digits"},
    {"0:1A:2b:3:4:5",
     accepted,
     {0x00, 0x1a, 0x2b, 0x03, 0x04, 0x05},
     "groups of one digit, either case"},
    {"ff:FF:9f:F9:99:00",
     accepted,
     {0xff, 0xff, 0x9f, 0xf9, 0x99, 0x00},
     "the last digit of each range, 9, f and F"},
    {"1ff:0:0:0:0:0", refused, {}, "two digits a group at most"},
    {"001:2:3:4:5:6", refused, {}, "no third digit, not even a leading zero"},
    {"01:02:03:04:05", refused, {}, "six groups, not five"},
    {"01:02:03:04:05:06:07", refused, {}, "six groups, not seven"},
    {"01:02:03:04:05:06:", refused, {}, "no trailing colon"},
    {":01:02:03:04:05:06", refused, {}, "no leading colon"},
    {"01::03:04:05:06", refused, {}, "no empty group"},
    {"01-02-03-04-05-06", refused, {}, "colons only between the groups"},
    {"0102.0304.0506", refused, {}, "no dotted groups of four"},
    {"010203040506", refused, {}, "no digits without colons"},
    {"0x1:2:3:4:5:6", refused, {}, "no 0x"},
    {"0g:02:03:04:05:06", refused, {}, "hex digits only in a group"},
    {"01:02:03:04:05:+6", refused, {}, "no sign in a group"},
    {" 01:02:03:04:05:06", refused, {}, "no leading blank in a MAC address"},
    {"01:02:03:04:05:06 ", refused, {}, "no trailing blank in a MAC address"},
    {"", refused, {}, "not an empty MAC address"},
};

class MacAddress : public testing::TestWithParam<mac_case> {};

TEST_P(MacAddress, IsReadAsItsRuleSays)
{
    const mac_case &c = GetParam();
    uint8_t mac[MCH_MAC_SIZE];
    std::memset(mac, pattern, sizeof mac);
    uint8_t expected[MCH_MAC_SIZE];
    // Has to come before the call: for a refused text it saves the untouched pattern. After the
    // call it would copy whatever the reader left, and the comparison below would hold for any
    // write.
    std::memcpy(expected, c.expected == accepted ? c.bytes : mac, sizeof expected);

    EXPECT_EQ(read_mac_address(c.text, mac), c.expected == accepted);
    EXPECT_EQ(hex(mac, sizeof mac), hex(expected, sizeof expected));
}

INSTANTIATE_TEST_SUITE_P(Mac, MacAddress, testing::ValuesIn(mac_cases), rule_name<mac_case>);

// Interface names: the field holds MCH_IFNAME_SIZE - 1 bytes and the NUL.

struct name_case {
    std::string text;
    verdict expected;
    const char *name; // the rule the row pins
};

// Has to stay above name_cases, whose rows use it: objects of one file are constructed in the
// order of their definitions. It also has to be longer than MCH_IFNAME_SIZE, or the rows for names
// that are too long would no longer be.
const std::string letters = "abcdefghijklmnopqrstuvwxyz";

// count characters of two bytes each in UTF-8 ("\u00e9").
std::string utf8(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "\xc3\xa9";
    return text;
}

// The lengths follow MCH_IFNAME_SIZE, but two rule texts spell them out for a size of 20: nine
// two-byte characters and an "a" make 19 bytes, ten make 20. Another size needs those texts
// changed, and an odd one the arithmetic as well.
const name_case name_cases[] = {
    {"br0", accepted, "stored NUL-terminated and zero-padded to the field's end"},
    {"", accepted, "an empty name is stored as all zeros"},
    {letters.substr(0, MCH_IFNAME_SIZE - 1), accepted, "the longest name is stored whole"},
    {letters.substr(0, MCH_IFNAME_SIZE), refused,
     "a name one byte too long is refused before the field is touched"},
    {letters, refused, "a longer name is refused too"},
    {utf8(MCH_IFNAME_SIZE / 2 - 1) + "a", accepted, "bytes are counted: 19 in 10 characters fit"},
    {utf8(MCH_IFNAME_SIZE / 2), refused, "bytes are counted: 20 in 10 characters do not"},
};

class InterfaceName : public testing::TestWithParam<name_case> {};

TEST_P(InterfaceName, IsReadAsItsRuleSays)
{
    const name_case &c = GetParam();
    char name[MCH_IFNAME_SIZE];
    std::memset(name, pattern, sizeof name);
    // Accepted: the text, then zeros to the field's end. Refused: untouched.
    std::string expected(sizeof name, static_cast<char>(pattern));
    // "br0" gives its three bytes and then zeros up to the field's size. An accepted row must not
    // be longer than the field, as the unsigned subtraction would wrap to a huge count.
    if (c.expected == accepted)
        expected = c.text + std::string(sizeof name - c.text.size(), '\0');

    EXPECT_EQ(read_ifname(c.text.c_str(), name), c.expected == accepted);
    // The whole field is compared, not a C string, which would end at the first NUL and miss
    // pattern bytes left behind it.
    EXPECT_EQ(hex(name, sizeof name), hex(expected.data(), expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Name, InterfaceName, testing::ValuesIn(name_cases), rule_name<name_case>);

} // namespace
