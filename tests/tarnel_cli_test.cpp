// SPDX-License-Identifier: MIT
// The tarnel executable, run as a process against the stand-in library.

#include "expected_usage.h"
#include "tarnel_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string bad_operation = "\n Invalid Operation -- Please choose ADD/MOD/DEL operation\n";
// The field holds a name of MCH_IFNAME_SIZE - 1 bytes and its NUL.
std::string name_length_refusal(const char *interface)
{
    return std::string("\n Invalid ") + interface + " -- Please give a name of at most " +
           std::to_string(MCH_IFNAME_SIZE - 1) + " bytes\n";
}

const std::string bad_lan = name_length_refusal("LAN Interface (-I)");
const std::string bad_wan = name_length_refusal("WAN Interface (-R)");
const std::string bad_group_v4 =
    "\n Invalid Group Address (-G) -- Please give an IPv4 address (-T i4)\n";
const std::string bad_group_v6 =
    "\n Invalid Group Address (-G) -- Please give an IPv6 address (-T i6)\n";
const std::string bad_source_v4 =
    "\n Invalid Source Address (-S) -- Please give an IPv4 address (-T i4)\n";
const std::string bad_proto = "\n Invalid Protocol (-p) -- Please give a decimal number (udp:17)\n";
const std::string bad_sport = "\n Invalid Source Port (-s) -- Please give a decimal number\n";
const std::string bad_dport = "\n Invalid Destination Port (-d) -- Please give a decimal number\n";
const std::string bad_mac =
    "\n Invalid MAC Address (-m) -- Please give six hex groups as in 01:00:5e:01:01:01\n";

// A name that begins with '-', quoted back as tarnel escapes it.
std::string dash_name(const char *interface, const std::string &value)
{
    return std::string("\n Invalid ") + interface + " \"" + value +
           "\" -- Please give a name that does not begin with '-' (is the value missing?)\n";
}

std::string dash_lan(const std::string &value)
{
    return dash_name("LAN Interface (-I)", value);
}

std::string dash_wan(const std::string &value)
{
    return dash_name("WAN Interface (-R)", value);
}

std::string dash_kind(const std::string &value)
{
    return "\n Invalid Address Kind (-T) \"" + value +
           "\" -- Please give i4 or i6 (is the value missing?)\n";
}

std::string bad_argument(const std::string &argument)
{
    return "\n Invalid Argument \"" + argument +
           "\" -- Please give only options, each followed by its value\n";
}

constexpr char add[] = "fapi_mch_add_entry";
constexpr char update[] = "fapi_mch_update_entry";
constexpr char del[] = "fapi_mch_del_entry";

// The longest name the field holds with its NUL, and one byte longer.
const std::string letters = "abcdefghijklmnopqrstuvwxyz";
const std::string longest_name = letters.substr(0, MCH_IFNAME_SIZE - 1);
const std::string name_too_long = letters.substr(0, MCH_IFNAME_SIZE);
// Half as many characters, each of two bytes in UTF-8 ("\u00e9").
const std::string utf8_name_too_long = [] {
    std::string name;
    for (int i = 0; i < MCH_IFNAME_SIZE / 2; ++i)
        name += "\xc3\xa9";
    return name;
}();

void set_bytes(uint8_t *field, std::initializer_list<int> bytes)
{
    for (const int byte : bytes)
        *field++ = static_cast<uint8_t>(byte);
}

// The address kinds are numbers of the library's interface, written as
// numbers here: the names MCH_IP_V4 and MCH_IP_V6 would follow a change of
// them.
constexpr int32_t kind_v4 = 0;
constexpr int32_t kind_v6 = 1;

void set_v4(mch_ipaddr &address, std::initializer_list<int> bytes)
{
    address.ip_type = kind_v4;
    set_bytes(address.addr, bytes);
}

void set_ff05_2(mch_ipaddr &address)
{
    address.ip_type = kind_v6;
    set_bytes(address.addr, {0xff, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02});
}

void typical_v4(mch_entry &e)
{
    std::strcpy(e.lan_ifname, "br0");
    std::strcpy(e.wan_ifname, "eth0");
    set_v4(e.grp_ip, {239, 1, 1, 1});
    set_v4(e.src_ip, {192, 168, 1, 10});
    e.proto = 17;
    e.sport = 100;
    e.dport = 200;
    set_bytes(e.mac_addr, {0x01, 0x00, 0x5e, 0x01, 0x01, 0x01});
}

const std::vector<std::string> typical_v4_arguments = {
    "-O", "ADD",          "-I", "br0", "-R", "eth0", "-T", "i4",  "-G", "239.1.1.1",
    "-S", "192.168.1.10", "-p", "17",  "-s", "100",  "-d", "200", "-m", "01:00:5e:01:01:01"};

void v6_pair(mch_entry &e)
{
    std::strcpy(e.lan_ifname, "br0");
    std::strcpy(e.wan_ifname, "eth0");
    set_ff05_2(e.grp_ip);
    e.src_ip.ip_type = kind_v6;
    set_bytes(e.src_ip.addr, {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    e.proto = 17;
}

// A request that reaches the library: nothing on standard output or error.
struct sent_case {
    const char *name;
    std::vector<std::string> arguments;
    const char *expected_call;
    void (*fill)(mch_entry &); // the entry the library receives; nullptr: all zero
    std::string library_result{};
    int expected_status = 0;
};

void PrintTo(const sent_case &c, std::ostream *os)
{
    *os << c.name;
}

const sent_case sent_cases[] = {
    {"typical_add", typical_v4_arguments, add, typical_v4},
    {"no_arguments_adds_a_zero_entry", {}, add, nullptr},
    {"mod_updates",
     {"-O", "MOD", "-I", "br0"},
     update,
     [](mch_entry &e) { std::strcpy(e.lan_ifname, "br0"); }},
    {"del_deletes",
     {"-O", "DEL", "-R", "eth0"},
     del,
     [](mch_entry &e) { std::strcpy(e.wan_ifname, "eth0"); }},
    {"later_operation_wins", {"-O", "DEL", "-O", "MOD"}, update, nullptr},
    {"joined_arguments",
     {"-ODEL", "-Ibr0", "-Reth0", "-Ti4", "-G239.1.1.1", "-p17", "-s100", "-d200",
      "-m01:00:5e:01:01:01", "-S192.168.1.10"},
     del,
     typical_v4},
    {"typical_v6",
     {"-T", "i6", "-G", "ff05::2", "-S", "2001:db8::1", "-p", "17", "-I", "br0", "-R", "eth0"},
     add,
     v6_pair},
    {"kind_applies_only_to_later_addresses",
     {"-G", "239.1.1.1", "-T", "i6"},
     add,
     [](mch_entry &e) {
         set_v4(e.grp_ip, {239, 1, 1, 1});
     }},
    {"v4_after_v6_keeps_bytes_4_to_15",
     {"-T", "i6", "-G", "ff05::2", "-T", "i4", "-G", "239.1.1.1"},
     add,
     [](mch_entry &e) {
         set_ff05_2(e.grp_ip);
         set_v4(e.grp_ip, {239, 1, 1, 1});
     }},
    {"unknown_kind_is_ignored",
     {"-T", "I6", "-S", "10.0.0.1"},
     add,
     [](mch_entry &e) {
         set_v4(e.src_ip, {10, 0, 0, 1});
     }},
    // Keywords are whole words: neither a longer word nor a prefix is one.
    {"kind_with_trailing_text_is_ignored",
     {"-T", "i6x", "-S", "10.0.0.1"},
     add,
     [](mch_entry &e) {
         set_v4(e.src_ip, {10, 0, 0, 1});
     }},
    {"kind_prefix_is_ignored",
     {"-T", "i6", "-T", "i", "-G", "ff05::2"},
     add,
     [](mch_entry &e) { set_ff05_2(e.grp_ip); }},
    // -T writes nothing into the entry: an address no option set is IPv4 zeros.
    {"kind_alone_leaves_the_addresses_ipv4_zeros", {"-T", "i6"}, add, nullptr},
    {"unknown_kind_keeps_the_kind_in_effect",
     {"-T", "i6", "-T", "bad", "-G", "ff05::2"},
     add,
     [](mch_entry &e) { set_ff05_2(e.grp_ip); }},
    {"mac_groups_of_one_or_two_digits",
     {"-m", "0:1A:2b:3:4:5"},
     add,
     [](mch_entry &e) {
         set_bytes(e.mac_addr, {0x00, 0x1a, 0x2b, 0x03, 0x04, 0x05});
     }},
    {"numbers_are_stored_unchecked",
     {"-p", "-1", "-s", "65536", "-d", "+2147483647"},
     add,
     [](mch_entry &e) {
         e.proto = -1;
         e.sport = 65536;
         e.dport = 2147483647;
     }},
    {"smallest_number",
     {"-d", "-2147483648", "-s", "007"},
     add,
     [](mch_entry &e) {
         e.dport = -2147483647 - 1;
         e.sport = 7;
     }},
    // The exit status is the library's result as the parent sees it, its low
    // 8 bits, except that a failure never reads as success.
    {"library_result_is_the_exit_status", {"-O", "DEL"}, del, nullptr, "5", 5},
    {"negative_library_result", {}, add, nullptr, "-3", 253},
    {"library_result_of_minus_1", {}, add, nullptr, "-1", 255},
    {"exit_status_keeps_low_8_bits", {"-O", "MOD"}, update, nullptr, "257", 1},
    {"result_256_is_a_failure", {}, add, nullptr, "256", 1},
    {"result_512_is_a_failure", {}, add, nullptr, "512", 1},
    {"result_minus_256_is_a_failure", {}, add, nullptr, "-256", 1},
    {"smallest_result_is_a_failure", {}, add, nullptr, "-2147483648", 1},
    {"result_255", {}, add, nullptr, "255", 255},
    {"double_dash_at_the_end", {"-O", "DEL", "--"}, del, nullptr},
};

// Interface names, run with the safeclib tarnel is linked with and with one
// that leaves the bytes after a copy's NUL as they were.
const sent_case name_cases[] = {
    {"repeated_option_overrides",
     {"-I", "br0", "-I", "br1", "-p", "6", "-p", "17"},
     add,
     [](mch_entry &e) {
         std::strcpy(e.lan_ifname, "br1");
         e.proto = 17;
     }},
    // The field is cleared before each copy, whatever safeclib's build does
    // with the bytes after the NUL.
    {"shorter_name_after_a_longer_one_leaves_no_stale_bytes",
     {"-I", "abcdefghijklmnop", "-I", "br1", "-R", longest_name, "-R", "e"},
     add,
     [](mch_entry &e) {
         std::strcpy(e.lan_ifname, "br1");
         std::strcpy(e.wan_ifname, "e");
     }},
    {"longest_name_is_stored",
     {"-I", longest_name, "-R", longest_name},
     add,
     [](mch_entry &e) {
         std::strcpy(e.lan_ifname, longest_name.c_str());
         std::strcpy(e.wan_ifname, longest_name.c_str());
     }},
    {"names_may_be_empty", {"-I", "br0", "-I", "", "-R", ""}, add, nullptr},
    {"dash_inside_a_name",
     {"-I", "br-lan", "-R", "eth0.2-"},
     add,
     [](mch_entry &e) {
         std::strcpy(e.lan_ifname, "br-lan");
         std::strcpy(e.wan_ifname, "eth0.2-");
     }},
};

void check_sent(const sent_case &c, safeclib safe)
{
    const tarnel_outcome outcome = run_tarnel(c.arguments, {c.library_result, true, safe});

    EXPECT_EQ(outcome.exit_status, c.expected_status);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    ASSERT_EQ(outcome.calls.size(), 1U);
    EXPECT_EQ(outcome.calls[0].function, c.expected_call);

    mch_entry expected;
    std::memset(&expected, 0, sizeof expected);
    if (c.fill != nullptr)
        c.fill(expected);
    entry_bytes expected_bytes;
    std::memcpy(expected_bytes.data(), &expected, sizeof expected);
    EXPECT_EQ(hex_dump(outcome.calls[0].entry), hex_dump(expected_bytes));
}

class Sent : public testing::TestWithParam<sent_case> {};

TEST_P(Sent, OneOperationReceivesTheEntry)
{
    check_sent(GetParam(), safeclib::linked);
}

std::string sent_case_name(const testing::TestParamInfo<sent_case> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Sent, testing::ValuesIn(sent_cases), sent_case_name);
INSTANTIATE_TEST_SUITE_P(Names, Sent, testing::ValuesIn(name_cases), sent_case_name);

class SentWithoutSlack : public testing::TestWithParam<sent_case> {};

TEST_P(SentWithoutSlack, OneOperationReceivesTheEntry)
{
    check_sent(GetParam(), safeclib::without_slack);
}

INSTANTIATE_TEST_SUITE_P(Names, SentWithoutSlack, testing::ValuesIn(name_cases), sent_case_name);

// A run that sends nothing and ends with status 255.
struct unsent_case {
    const char *name;
    std::vector<std::string> arguments;
    std::string expected_out;
    bool expect_diagnostic = false; // the option parser writes on standard error
};

void PrintTo(const unsent_case &c, std::ostream *os)
{
    *os << c.name;
}

const unsent_case unsent_cases[] = {
    // Refused values: each is reported as its option is read.
    {"lower_case_operation", {"-O", "del"}, bad_operation},
    {"unknown_operation_after_a_valid_one", {"-O", "DEL", "-O", "XYZ"}, bad_operation},
    {"operation_with_trailing_text", {"-O", "ADDX"}, bad_operation},
    {"operation_prefix", {"-O", "AD"}, bad_operation},
    {"operation_spelled_out", {"-O", "DEL", "-O", "DELETE"}, bad_operation},
    {"empty_operation", {"-O", ""}, bad_operation},
    {"lan_name_one_byte_too_long", {"-I", name_too_long}, bad_lan},
    {"wan_name_longer_than_the_field", {"-R", name_too_long + "uvw"}, bad_wan},
    {"name_of_few_characters_but_too_many_bytes", {"-I", utf8_name_too_long}, bad_lan},
    {"v6_text_under_v4", {"-G", "ff05::2"}, bad_group_v4},
    {"v4_text_under_v6", {"-T", "i6", "-G", "239.1.1.1"}, bad_group_v6},
    {"octet_out_of_range", {"-S", "192.168.1.256"}, bad_source_v4},
    {"empty_address", {"-S", ""}, bad_source_v4},
    {"protocol_name", {"-p", "udp"}, bad_proto},
    {"number_with_trailing_text", {"-s", "100x"}, bad_sport},
    {"number_with_leading_blank", {"-s", " 100"}, bad_sport},
    {"empty_number", {"-d", ""}, bad_dport},
    {"sign_alone", {"-d", "-"}, bad_dport},
    {"number_above_32_bits", {"-d", "2147483648"}, bad_dport},
    {"number_below_32_bits", {"-p", "-2147483649"}, bad_proto},
    {"huge_number", {"-p", "99999999999999999999999"}, bad_proto},
    {"mac_group_above_ff", {"-m", "1ff:0:0:0:0:0"}, bad_mac},
    {"mac_of_five_groups", {"-m", "01:02:03:04:05"}, bad_mac},
    {"mac_of_seven_groups", {"-m", "01:02:03:04:05:06:07"}, bad_mac},
    {"mac_with_trailing_blank", {"-m", "01:02:03:04:05:06 "}, bad_mac},
    {"mac_with_empty_group", {"-m", "01::03:04:05:06"}, bad_mac},
    {"mac_with_dashes", {"-m", "01-02-03-04-05-06"}, bad_mac},
    {"mac_with_hex_prefix", {"-m", "0x1:2:3:4:5:6"}, bad_mac},
    {"mac_with_non_hex_digit", {"-m", "0g:02:03:04:05:06"}, bad_mac},
    {"every_refusal_is_reported_in_order",
     {"-O", "XYZ", "-I", name_too_long, "-p", "udp", "-G", "1.2.3", "-m", "1", "-O", "ADD"},
     bad_operation + bad_lan + bad_proto + bad_group_v4 + bad_mac},
    // Options that cannot be read: the usage.
    {"unknown_option", {"-x"}, usage_text, true},
    {"missing_argument", {"-O", "DEL", "-I"}, usage_text, true},
    {"option_M", {"-M"}, usage_text},
    {"usage_after_a_valid_request", {"-O", "DEL", "-I", "br0", "-M", "-p", "17"}, usage_text},
    {"refusal_then_usage", {"-p", "udp", "-x"}, bad_proto + usage_text, true},
    {"usage_ends_the_reading", {"-p", "udp", "-x", "-s", "foo"}, bad_proto + usage_text, true},
    {"refusal_then_M", {"-m", "1", "-M"}, bad_mac + usage_text},
    // Option reading ends at the first argument that is not an option, or after
    // "--"; tarnel takes no operands, so anything left there refuses the run.
    {"missing_dash",
     {"-O", "DEL", "-I", "br0", "-R", "eth0", "G", "239.1.1.1", "-S", "10.0.0.1"},
     bad_argument("G")},
    {"word_before_the_options", {"word", "-O", "DEL"}, bad_argument("word")},
    {"word_after_the_options", {"-O", "DEL", "-p", "17", "word"}, bad_argument("word")},
    // A missing name makes getopt take the next option as the name.
    {"lan_name_taken_from_the_next_option",
     {"-O", "DEL", "-I", "-R", "-T", "i4", "-G", "239.1.1.1"},
     dash_lan("-R")},
    {"lan_name_taken_from_M", {"-I", "-M"}, dash_lan("-M")},
    {"wan_name_taken_from_the_next_option",
     {"-O", "DEL", "-I", "br0", "-R", "-T", "i6"},
     dash_wan("-T") + bad_argument("i6")},
    {"value_taken_from_the_next_option",
     {"-O", "DEL", "-I", "-R", "eth0", "-G", "239.1.1.1"},
     dash_lan("-R") + bad_argument("eth0")},
    // A missing kind makes getopt take the next option as the kind: with its
    // value joined, that option would be lost.
    {"kind_taken_from_the_next_option", {"-T", "-ODEL", "-I", "br0"}, dash_kind("-ODEL")},
    {"kind_taken_from_M", {"-T", "-M"}, dash_kind("-M")},
    {"kind_taken_from_double_dash", {"-T", "--"}, dash_kind("--")},
    // The kind in effect stays, and decides the address's advice.
    {"refused_kind_keeps_the_kind_in_effect",
     {"-T", "i6", "-T", "-x", "-G", "239.1.1.1"},
     dash_kind("-x") + bad_group_v6},
    {"joined_name_beginning_with_a_dash", {"-I--", "-R", "-"}, dash_lan("--") + dash_wan("-")},
    {"long_name_beginning_with_a_dash", {"-R", "-" + name_too_long}, dash_wan("-" + name_too_long)},
    // Reading stops at the first word, wherever the options after it are.
    {"word_before_an_unknown_option", {"word", "-x"}, bad_argument("word")},
    {"word_before_a_refused_value", {"stray", "-O", "DEL", "-p", "udp"}, bad_argument("stray")},
    // A value is quoted back on one line, and drives no terminal.
    {"argument_with_control_bytes",
     {"bad\x1b[31mred\nline"},
     bad_argument("bad\\x1b[31mred\\nline")},
    {"argument_with_quote_backslash_tab_and_utf8",
     {"a\"b\\c\td\xc3\xa9"},
     bad_argument("a\\\"b\\\\c\\td\\xc3\\xa9")},
    {"name_with_control_bytes", {"-I", "-\x7f\x01"}, dash_lan("-\\x7f\\x01")},
    {"argument_at_the_edges_of_printable_ascii", {"\x1f ~\x7f"}, bad_argument("\\x1f ~\\x7f")},
    {"long_argument_of_control_bytes", {std::string(300, '\x01')}, bad_argument([] {
         std::string escaped;
         for (int i = 0; i < 300; ++i)
             escaped += "\\x01";
         return escaped;
     }())},
    {"options_after_double_dash", {"--", "-O", "DEL"}, bad_argument("-O")},
    {"lone_dash", {"-O", "DEL", "-"}, bad_argument("-")},
    {"empty_argument", {"-p", "17", ""}, bad_argument("")},
    {"refusal_then_a_word", {"-p", "udp", "word", "-O", "DEL"}, bad_proto + bad_argument("word")},
};

class Unsent : public testing::TestWithParam<unsent_case> {};

TEST_P(Unsent, NothingReachesTheLibrary)
{
    const unsent_case &c = GetParam();
    const tarnel_outcome outcome = run_tarnel(c.arguments);

    EXPECT_EQ(outcome.exit_status, 255);
    EXPECT_EQ(outcome.out, c.expected_out);
    if (c.expect_diagnostic)
        EXPECT_NE(outcome.err, "");
    else
        EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.calls.size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Cases, Unsent, testing::ValuesIn(unsent_cases),
                         [](const testing::TestParamInfo<unsent_case> &info) {
                             return std::string(info.param.name);
                         });

// Both streams into one file, as `>log 2>&1` has them: each line is there in
// the order it was printed.
struct ordering_case {
    const char *name;
    std::vector<std::string> arguments;
    std::string before_diagnostic; // standard output before the parser's message
    std::string after_diagnostic;  // and after it
};

void PrintTo(const ordering_case &c, std::ostream *os)
{
    *os << c.name;
}

const ordering_case ordering_cases[] = {
    {"refusal_then_unknown_option", {"-O", "bad", "-x"}, bad_operation, usage_text},
    {"refusals_then_missing_value",
     {"-p", "udp", "-m", "1", "-I"},
     bad_proto + bad_mac,
     usage_text},
};

class SharedLog : public testing::TestWithParam<ordering_case> {};

TEST_P(SharedLog, KeepsTheOrderOfEvents)
{
    const ordering_case &c = GetParam();
    const tarnel_outcome separate = run_tarnel(c.arguments);
    const tarnel_outcome shared = run_tarnel(c.arguments, {}, output::one_file);

    ASSERT_NE(separate.err, "");
    EXPECT_EQ(shared.out, c.before_diagnostic + separate.err + c.after_diagnostic);
    EXPECT_EQ(shared.exit_status, 255);
    EXPECT_EQ(shared.calls.size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedLog, testing::ValuesIn(ordering_cases),
                         [](const testing::TestParamInfo<ordering_case> &info) {
                             return std::string(info.param.name);
                         });

// The stand-in's line for each request, on standard error.
struct described_case {
    const char *name;
    std::vector<std::string> arguments;
    std::string library_result;
    int expected_status;
    std::string expected_err;
};

void PrintTo(const described_case &c, std::ostream *os)
{
    *os << c.name;
}

const described_case described_cases[] = {
    {"typical_add", typical_v4_arguments, "", 0,
     "libbrisolt stand-in: add lan \"br0\" wan \"eth0\" group 239.1.1.1 (IPv4) source "
     "192.168.1.10 (IPv4) proto 17 sport 100 dport 200 mac 01:00:5e:01:01:01 -> 0\n"},
    {"v6_delete",
     {"-O", "DEL", "-T", "i6", "-G", "ff05::2"},
     "7",
     7,
     "libbrisolt stand-in: delete lan \"\" wan \"\" group ff05::2 (IPv6) source 0.0.0.0 (IPv4) "
     "proto 0 sport 0 dport 0 mac 00:00:00:00:00:00 -> 7\n"},
    // An IPv4 address read over an IPv6 one: all sixteen bytes are shown.
    {"v4_over_v6_shows_all_sixteen_bytes",
     {"-T", "i6", "-G", "ff05::2", "-T", "i4", "-G", "239.1.1.1"},
     "",
     0,
     "libbrisolt stand-in: add lan \"\" wan \"\" group 239.1.1.1 (IPv4, addr "
     "ef010101000000000000000000000002) source 0.0.0.0 (IPv4) proto 0 sport 0 dport 0 mac "
     "00:00:00:00:00:00 -> 0\n"},
    {"v6_update",
     {"-O", "MOD", "-T", "i6", "-S", "2001:db8::1", "-I", "br0"},
     "",
     0,
     "libbrisolt stand-in: update lan \"br0\" wan \"\" group 0.0.0.0 (IPv4) source 2001:db8::1 "
     "(IPv6) proto 0 sport 0 dport 0 mac 00:00:00:00:00:00 -> 0\n"},
    // Names are escaped, so that each request is one line.
    {"names_escaped",
     {"-I", "a\nb\"c\\", "-R", "\x1b[2J\t\xc3\xa9"},
     "",
     0,
     "libbrisolt stand-in: add lan \"a\\nb\\\"c\\\\\" wan \"\\x1b[2J\\t\\xc3\\xa9\" group 0.0.0.0 "
     "(IPv4) source 0.0.0.0 (IPv4) proto 0 sport 0 dport 0 mac 00:00:00:00:00:00 -> 0\n"},
};

class StandIn : public testing::TestWithParam<described_case> {};

TEST_P(StandIn, DescribesEachRequestOnStandardError)
{
    const described_case &c = GetParam();
    const tarnel_outcome outcome = run_tarnel(c.arguments, {c.library_result, false});
    EXPECT_EQ(outcome.exit_status, c.expected_status);
    EXPECT_EQ(outcome.err, c.expected_err);
}

INSTANTIATE_TEST_SUITE_P(Requests, StandIn, testing::ValuesIn(described_cases),
                         [](const testing::TestParamInfo<described_case> &info) {
                             return std::string(info.param.name);
                         });

// A result that is not a whole decimal int must not become a success, and is
// reported even when the stand-in is quiet.
class StandInResult : public testing::TestWithParam<const char *> {};

TEST_P(StandInResult, IsAnErrorThatReturnsMinus1)
{
    const tarnel_outcome outcome = run_tarnel({"-O", "DEL"}, {GetParam(), true});
    EXPECT_EQ(outcome.exit_status, 255);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, std::string("libbrisolt stand-in: BRISOLT_STANDIN_RESULT=\"") +
                               GetParam() + "\" is not a whole decimal int; returning -1\n");
    ASSERT_EQ(outcome.calls.size(), 1U);
    EXPECT_EQ(outcome.calls[0].function, del);
}

INSTANTIATE_TEST_SUITE_P(Values, StandInResult,
                         testing::Values("fail", "5x", " 5", "1.0", "-", "2147483648", "0x10"));

// A request the stand-in cannot record is a failure, with the system's reason,
// even when quiet: a test that reads the file must not find it empty after a
// success.
struct lost_record_case {
    const char *name;
    const char *requests; // BRISOLT_STANDIN_REQUESTS
    const char *doing;    // what failed
    int error;            // its errno
};

void PrintTo(const lost_record_case &c, std::ostream *os)
{
    *os << c.name;
}

const lost_record_case lost_record_cases[] = {
    {"folder_missing", "/nonexistent/requests", "open", ENOENT},
    {"empty_is_refused", "", "open", ENOENT},
    {"device_full", "/dev/full", "write", ENOSPC},
};

class StandInRequests : public testing::TestWithParam<lost_record_case> {};

TEST_P(StandInRequests, LostRecordIsAFailureThatSaysWhy)
{
    const lost_record_case &c = GetParam();
    library_behaviour library;
    library.requests = c.requests;
    const tarnel_outcome outcome = run_tarnel({"-O", "DEL"}, library);
    EXPECT_EQ(outcome.exit_status, 255);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, std::string("libbrisolt stand-in: cannot ") + c.doing +
                               " BRISOLT_STANDIN_REQUESTS=\"" + c.requests +
                               "\": " + std::strerror(c.error) + "; returning -1\n");
}

INSTANTIATE_TEST_SUITE_P(Files, StandInRequests, testing::ValuesIn(lost_record_cases),
                         [](const testing::TestParamInfo<lost_record_case> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
