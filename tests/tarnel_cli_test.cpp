// SPDX-License-Identifier: MIT
// The tarnel executable, run as a process against the stand-in library.

#include "expected_usage.h"
#include "row_name.h"
#include "tarnel_process.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Refusals are compared with tarnel's standard output byte for byte. They begin and end with a
// newline, so a run that refuses several values is expected to print the plain concatenation, for
// example bad_proto + bad_group_v4, with a blank line between the two messages.
const std::string bad_operation = "\n Invalid Operation -- Please choose ADD/MOD/DEL operation\n";
// The field holds a name of MCH_IFNAME_SIZE - 1 bytes and its NUL.
std::string name_length_refusal(const char *interface)
{
    // The std::string comes first so that + joins text; with two bare char pointers the expression
    // would not compile. With a field of 20 bytes the message says "at most 19 bytes", and it
    // follows MCH_IFNAME_SIZE if that changes.
    return std::string("\n Invalid ") + interface + " -- Please give a name of at most " +
           std::to_string(MCH_IFNAME_SIZE - 1) + " bytes\n";
}

// Built at run time, like the tables further down that copy these strings. Objects of one source
// file are initialized in the order of their definitions, so a string has to stand above the first
// table that uses it, or the row would copy an object not yet constructed.
const std::string bad_lan = name_length_refusal("LAN Interface (-I)");
const std::string bad_wan = name_length_refusal("WAN Interface (-R)");
const std::string bad_group_v4 =
    "\n Invalid Group Address (-G) -- Please give an IPv4 address (-T i4)\n";
const std::string bad_group_v6 =
    "\n Invalid Group Address (-G) -- Please give an IPv6 address (-T i6)\n";
const std::string bad_source_v4 =
    "\n Invalid Source Address (-S) -- Please give an IPv4 address (-T i4)\n";
const std::string bad_source_v6 =
    "\n Invalid Source Address (-S) -- Please give an IPv6 address (-T i6)\n";
const std::string bad_proto = "\n Invalid Protocol (-p) -- Please give a decimal number (udp:17)\n";
const std::string bad_sport = "\n Invalid Source Port (-s) -- Please give a decimal number\n";
const std::string bad_dport = "\n Invalid Destination Port (-d) -- Please give a decimal number\n";
const std::string bad_mac =
    "\n Invalid MAC Address (-m) -- Please give six hex groups as in 01:00:5e:01:01:01\n";

// A name that begins with '-', quoted back as tarnel escapes it.
std::string dash_name(const char *interface, const std::string &value)
{
    // The value goes in as given, without escaping. A caller whose value holds control bytes,
    // quotes or backslashes has to pass the escaped text, as name_with_control_bytes does: the
    // argument "-\x7f\x01" is expected as the characters -\x7f\x01.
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
    // Applies to a kind that begins with '-'. Other unknown kinds, such as "I6" or "bad", are not
    // refused at all: the rows of sent_cases expect them to be ignored and the kind in effect to
    // stay.
    return "\n Invalid Address Kind (-T) \"" + value +
           "\" -- Please give i4 or i6 (is the value missing?)\n";
}

std::string bad_argument(const std::string &argument)
{
    // Takes the argument already escaped, as dash_name does. One argument is named per run,
    // because reading stops at the first word that is not an option: {"word", "-x"} reports "word"
    // and never reaches -x.
    return "\n Invalid Argument \"" + argument +
           "\" -- Please give only options, each followed by its value\n";
}

constexpr char add[] = "fapi_mch_add_entry";
constexpr char update[] = "fapi_mch_update_entry";
constexpr char del[] = "fapi_mch_del_entry";

// The longest name the field holds with its NUL, and one byte longer.
const std::string letters = "abcdefghijklmnopqrstuvwxyz";
// With MCH_IFNAME_SIZE at 20 this is "a" to "s", 19 bytes, and name_too_long is "a" to "t", 20
// bytes. The alphabet has 26 letters and substr stops quietly at its end, so a field of more than
// 26 bytes would make both names the same and the limit would no longer be tested.
const std::string longest_name = letters.substr(0, MCH_IFNAME_SIZE - 1);
const std::string name_too_long = letters.substr(0, MCH_IFNAME_SIZE);
// Half as many characters, each of two bytes in UTF-8 ("\u00e9").
const std::string utf8_name_too_long = [] {
    // For a field of 20 bytes the loop runs 10 times and gives 10 characters in 20 bytes. A check
    // that counted characters would accept it; one that counts bytes finds no room for the NUL.
    // This needs an even field size: at 21 the name would have 20 bytes and fit.
    std::string name;
    for (int i = 0; i < MCH_IFNAME_SIZE / 2; ++i)
        name += "\xc3\xa9";
    return name;
}();

// Writes one byte per list element from the start of the field and leaves the rest of the field
// alone. There is no bound check, so the list must not be longer than the field. Elements are int
// so that literals such as 0xff need no cast in the callers; each keeps its low 8 bits.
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

// Sets the kind and the first 4 of the 16 address bytes. The other 12 keep what they had, which
// v4_after_v6_keeps_bytes_4_to_15 relies on; clearing them here would make that row expect the
// wrong entry.
void set_v4(mch_ipaddr &address, std::initializer_list<int> bytes)
{
    address.ip_type = kind_v4;
    set_bytes(address.addr, bytes);
}

// Gives all 16 bytes, zeros included, so unlike set_v4 it leaves nothing of an earlier address.
void set_ff05_2(mch_ipaddr &address)
{
    address.ip_type = kind_v6;
    set_bytes(address.addr, {0xff, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02});
}

// Expects an entry that is already all zero, as check_sent hands it over: strcpy stops at the NUL,
// and the bytes after it, the tail of each IPv4 address and the padding are not written here but
// are compared. Shared by typical_add and joined_arguments, which differ in how the same options
// are written.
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

// The manual's first example.
const std::vector<std::string> typical_v4_arguments = {
    "-O", "ADD",          "-I", "br0", "-R", "eth0", "-T", "i4",  "-G", "239.1.1.1",
    "-S", "192.168.1.10", "-p", "17",  "-s", "100",  "-d", "200", "-m", "01:00:5e:01:01:01"};

// Leaves the ports and the MAC address at zero. That is the whole entry for typical_v6, which
// gives none of them; v6_delete adds them after the call.
void v6_pair(mch_entry &e)
{
    std::strcpy(e.lan_ifname, "br0");
    std::strcpy(e.wan_ifname, "eth0");
    set_ff05_2(e.grp_ip);
    e.src_ip.ip_type = kind_v6;
    set_bytes(e.src_ip.addr, {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    e.proto = 17;
}

// The manual's second example.
const std::vector<std::string> v6_delete_arguments = {
    "-O", "DEL",         "-I", "br0", "-R", "eth0", "-T", "i6",  "-G", "ff05::2",
    "-S", "2001:db8::1", "-p", "17",  "-s", "100",  "-d", "200", "-m", "33:33:00:00:00:02"};

// A phrase of the manual that a row stands for: the words as its section
// has them, with roff's requests and macro names left out, each -X option as
// written (manual_words). ManualPhrases.AreInTheManual fails, naming the row,
// where one is gone; no test reads a value out of them.
struct manual_phrase {
    // Compared with the text of the manual's .Sh line as a whole, so it has to match in case and
    // spacing. A row that leaves it null is skipped by expect_phrases.
    const char *section = nullptr; // nullptr: the row names none
    std::string words;
};

// An EXAMPLES entry: its sentence, then its command line, whose arguments the
// row runs.
manual_phrase example(const char *sentence, const std::vector<std::string> &arguments)
{
    // Builds the text in the form manual_words gives it, one blank between words: "Delete an IPv6
    // entry: tarnel -O DEL -I br0 ...". Since the same vector is run and searched for, the example
    // in the manual cannot drift from what is tested. The arguments must need no quoting, because
    // none is added.
    std::string words = std::string(sentence) + " tarnel";
    for (const std::string &argument : arguments)
        words += " " + argument;
    return {"EXAMPLES", words};
}

const char exit_status[] = "EXIT STATUS";
const char description[] = "DESCRIPTION";
const char notes[] = "IMPLEMENTATION NOTES";

// A request that reaches the library: nothing on standard output or error.
struct sent_case {
    // Becomes part of the test's name through rule_name. GoogleTest wants the names within one
    // instantiation to be distinct, so a new row needs a name of its own.
    const char *name;
    std::vector<std::string> arguments;
    const char *expected_call;
    // A plain function pointer: a lambda in a row converts to it only if it captures nothing.
    // Namespace-scope objects such as longest_name can be used without a capture.
    void (*fill)(mch_entry &); // the entry the library receives; nullptr: all zero
    std::string library_result{};
    // The low 8 bits of the result, except that a nonzero result never gives 0. So -3 gives 256 -
    // 3 = 253, 257 gives 1, and 256 or 512, whose low 8 bits are 0, give 1 instead.
    int expected_status = 0;
    manual_phrase manual{};
};

// Run by Sent with the linked safeclib, and read again by ManualPhrases, which looks up the
// phrases and counts the EXAMPLES rows. A row with an EXAMPLES phrase therefore stands for exactly
// one command line of the manual.
const sent_case sent_cases[] = {
    {"typical_add", typical_v4_arguments, add, typical_v4, "", 0,
     example("Add an IPv4 entry for UDP from port 100 to port 200:", typical_v4_arguments)},
    {"v6_delete", v6_delete_arguments, del,
     [](mch_entry &e) {
         // The shared part comes first, then what this row's command line gives beyond it.
         v6_pair(e);
         e.sport = 100;
         e.dport = 200;
         set_bytes(e.mac_addr, {0x33, 0x33, 0, 0, 0, 0x02});
     },
     "", 0, example("Delete an IPv6 entry:", v6_delete_arguments)},
    {"no_arguments_adds_a_zero_entry",
     {},
     add,
     nullptr,
     "",
     0,
     {description, "with no arguments at all sends an add of an all-zero entry"}},
    {"add_adds",
     {"-O", "ADD", "-I", "br0"},
     add,
     [](mch_entry &e) { std::strcpy(e.lan_ifname, "br0"); },
     "",
     0,
     {notes, "int fapi_mch_add_entry \"mch_entry *entry\" adds the entry, for -O ADD and when "
             "no -O says otherwise;"}},
    {"mod_updates",
     {"-O", "MOD", "-I", "br0"},
     update,
     [](mch_entry &e) { std::strcpy(e.lan_ifname, "br0"); },
     "",
     0,
     {notes, "int fapi_mch_update_entry \"mch_entry *entry\" updates it, for -O MOD;"}},
    {"del_deletes",
     {"-O", "DEL", "-R", "eth0"},
     del,
     [](mch_entry &e) { std::strcpy(e.wan_ifname, "eth0"); },
     "",
     0,
     {notes, "int fapi_mch_del_entry \"mch_entry *entry\" deletes it, for -O DEL."}},
    // Integers in the host's order: the expected entry is filled through the
    // header's int32_t fields, as the library reads them.
    {"integers_in_the_hosts_byte_order",
     {"-p", "16909060", "-s", "84281096", "-d", "-2", "-T", "i6", "-G", "ff05::2"},
     add,
     [](mch_entry &e) {
         // 16909060 is 0x01020304 and 84281096 is 0x05060708. Their four bytes all differ, so a
         // swapped order would show in the byte comparison; a small number such as 17 would not
         // tell a misplaced byte as clearly.
         e.proto = 0x01020304;
         e.sport = 0x05060708;
         e.dport = -2;
         set_ff05_2(e.grp_ip);
     },
     "",
     0,
     {notes, "The protocol, the ports and the address kinds are 32-bit signed integers in the "
             "device's own byte order (most significant byte first on big-endian MIPS), not in "
             "network byte order."}},
    {"later_operation_wins", {"-O", "DEL", "-O", "MOD"}, update, nullptr},
    {"joined_arguments",
     {"-ODEL", "-Ibr0", "-Reth0", "-Ti4", "-G239.1.1.1", "-p17", "-s100", "-d200",
      "-m01:00:5e:01:01:01", "-S192.168.1.10"},
     del,
     typical_v4},
    {"typical_v6",
     {"-T", "i6", "-G", "ff05::2", "-S", "2001:db8::1", "-p", "17", "-I", "br0", "-R", "eth0"},
     add,
     v6_pair,
     "",
     0,
     {notes, "An address kind is 0 for IPv4 and 1 for IPv6, not the AF_INET and AF_INET6 codes;"}},
    {"kind_applies_only_to_later_addresses",
     {"-G", "239.1.1.1", "-T", "i6"},
     add,
     [](mch_entry &e) {
         // The group is read while the kind is still IPv4, the kind in effect before any -T. The
         // later -T i6 finds no further address to apply to and must not change the one already
         // stored.
         set_v4(e.grp_ip, {239, 1, 1, 1});
     }},
    {"v4_after_v6_keeps_bytes_4_to_15",
     {"-T", "i6", "-G", "ff05::2", "-T", "i4", "-G", "239.1.1.1"},
     add,
     [](mch_entry &e) {
         // The order matters: ff05::2 is written in full, then the IPv4 address covers its first
         // four bytes. The result is ef 01 01 01, eleven zeros and the 02 that was the last byte
         // of ff05::2, with kind 0.
         set_ff05_2(e.grp_ip);
         set_v4(e.grp_ip, {239, 1, 1, 1});
     }},
    {"unknown_kind_is_ignored",
     {"-T", "I6", "-S", "10.0.0.1"},
     add,
     [](mch_entry &e) {
         // The keyword is matched with its case, so "I6" is not "i6". The IPv4 text after it is
         // accepted, which shows that the kind did not change.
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
    {"kind_alone_leaves_the_addresses_ipv4_zeros",
     {"-T", "i6"},
     add,
     nullptr,
     "",
     0,
     {notes, "an address that no option set is sent as IPv4 zeros, kind 0 and 16 zero bytes, "
             "whatever -T says"}},
    {"unknown_kind_keeps_the_kind_in_effect",
     {"-T", "i6", "-T", "bad", "-G", "ff05::2"},
     add,
     [](mch_entry &e) { set_ff05_2(e.grp_ip); }},
    {"mac_groups_of_one_or_two_digits",
     {"-m", "0:1A:2b:3:4:5"},
     add,
     [](mch_entry &e) {
         // Covers one and two digits, and both upper and lower case hex: "1A" and "2b" are stored
         // as 0x1a and 0x2b.
         set_bytes(e.mac_addr, {0x00, 0x1a, 0x2b, 0x03, 0x04, 0x05});
     }},
    {"numbers_are_stored_unchecked",
     {"-p", "-1", "-s", "65536", "-d", "+2147483647"},
     add,
     [](mch_entry &e) {
         // Only the 32-bit range limits a number. A protocol of -1 and a port of 65536, one more
         // than 16 bits can hold, go to the library as they are, and a leading + is accepted.
         e.proto = -1;
         e.sport = 65536;
         e.dport = 2147483647;
     }},
    {"smallest_number",
     {"-d", "-2147483648", "-s", "007"},
     add,
     [](mch_entry &e) {
         // Written as a subtraction because 2147483648 does not fit a 32-bit int: -2147483648
         // would be the negation of a wider literal.
         e.dport = -2147483647 - 1;
         // 007 is 7 in octal as well. The row leading_zeros tells the bases apart: 0017 has to
         // give 17, where octal would give 15.
         e.sport = 7;
     }},
    {"leading_zeros",
     {"-p", "0017"},
     add,
     [](mch_entry &e) { e.proto = 17; },
     "",
     0,
     {description, "Leading zeros are allowed: 0017 is 17"}},
    {"minus_zero", {"-p", "-0"}, add, nullptr, "", 0, {description, "and -0 is 0."}},
    // The exit status is the library's result as the parent sees it, its low
    // 8 bits, except that a failure never reads as success.
    {"library_result_is_the_exit_status",
     {"-O", "DEL"},
     del,
     nullptr,
     "5",
     5,
     {exit_status, "a result of 5 gives 5"}},
    {"negative_library_result",
     {},
     add,
     nullptr,
     "-3",
     253,
     {exit_status, "and one of -3 gives 253."}},
    {"library_result_of_0",
     {"-O", "DEL"},
     del,
     nullptr,
     "0",
     0,
     {exit_status, "0 The request was sent, and the library returned 0."}},
    {"library_result_of_1", {}, add, nullptr, "1", 1, {exit_status, "the library returned 1 or"}},
    {"exit_status_keeps_low_8_bits", {"-O", "MOD"}, update, nullptr, "257", 1},
    {"result_256_is_a_failure",
     {},
     add,
     nullptr,
     "256",
     1,
     {exit_status, "such as 256, -256 or -2147483648."}},
    {"result_512_is_a_failure", {}, add, nullptr, "512", 1},
    {"result_minus_256_is_a_failure", {}, add, nullptr, "-256", 1},
    {"smallest_result_is_a_failure", {}, add, nullptr, "-2147483648", 1},
    {"result_141",
     {},
     add,
     nullptr,
     "141",
     141,
     {exit_status, "a result whose low 8 bits are 141, such as 141, -115 or 397,"}},
    {"result_minus_115", {}, add, nullptr, "-115", 141},
    {"result_397", {"-O", "MOD"}, update, nullptr, "397", 141},
    {"library_result_of_minus_1",
     {},
     add,
     nullptr,
     "-1",
     255,
     {exit_status, "a result whose low 8 bits are 255, such as -1, 255, 511, -257 or 2147483647."}},
    {"result_255", {}, add, nullptr, "255", 255},
    {"result_511", {}, add, nullptr, "511", 255},
    {"result_minus_257", {"-O", "DEL"}, del, nullptr, "-257", 255},
    {"largest_result", {}, add, nullptr, "2147483647", 255},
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
         // Without the clearing, br1 would cover 4 bytes and leave "efghijklmnop" behind it, and
         // "e" would leave "c" to "s" of the longest name. The expected field is zero after each
         // NUL, so such a rest fails the comparison.
         std::strcpy(e.lan_ifname, "br1");
         std::strcpy(e.wan_ifname, "e");
     }},
    {"longest_name_is_stored",
     {"-I", longest_name, "-R", longest_name},
     add,
     [](mch_entry &e) {
         // Copies 19 letters and the NUL, which fills the 20-byte field to its last byte without
         // touching the next one.
         std::strcpy(e.lan_ifname, longest_name.c_str());
         std::strcpy(e.wan_ifname, longest_name.c_str());
     },
     "",
     0,
     {description, "The LAN interface's name, at most 19 bytes."}},
    {"longest_wan_name_alone",
     {"-R", longest_name},
     add,
     [](mch_entry &e) { std::strcpy(e.wan_ifname, longest_name.c_str()); },
     "",
     0,
     {description, "The WAN interface's name, as for -I."}},
    {"names_may_be_empty",
     {"-I", "br0", "-I", "", "-R", ""},
     add,
     nullptr,
     "",
     0,
     {description, "A name may be empty, but may not begin with -."}},
    {"dash_inside_a_name",
     {"-I", "br-lan", "-R", "eth0.2-"},
     add,
     [](mch_entry &e) {
         // A dash is refused only as the first byte of a name, so one in the middle or at the end
         // is stored.
         std::strcpy(e.lan_ifname, "br-lan");
         std::strcpy(e.wan_ifname, "eth0.2-");
     }},
};

// Runs one row and compares the call and the whole entry. Sent and SentWithoutSlack both use it,
// so that the expectations are the same whichever safeclib is loaded. A fatal ASSERT returns from
// this function only, not from the test that called it; a caller that went on afterwards would
// have to check for that.
void check_sent(const sent_case &c, safeclib safe)
{
    const tarnel_outcome outcome = run_tarnel(c.arguments, {c.library_result, true, safe});

    EXPECT_EQ(outcome.exit_status, c.expected_status);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    // Fatal, because the lines below index calls[0]. It also refuses a run that sends the request
    // twice.
    ASSERT_EQ(outcome.calls.size(), 1U);
    EXPECT_EQ(outcome.calls[0].function, c.expected_call);

    mch_entry expected;
    // Clears the padding as well as the fields. The comparison covers every byte of the record,
    // and bytes 98 and 99 belong to no field, so leaving them indeterminate would make the result
    // depend on what was on the stack.
    std::memset(&expected, 0, sizeof expected);
    if (c.fill != nullptr)
        c.fill(expected);
    entry_bytes expected_bytes;
    // Compared as bytes rather than field by field, so that stale bytes after a name or in the
    // padding are noticed. The hex dumps make a mismatch readable in the test's output.
    std::memcpy(expected_bytes.data(), &expected, sizeof expected);
    EXPECT_EQ(hex_dump(outcome.calls[0].entry), hex_dump(expected_bytes));
}

class Sent : public testing::TestWithParam<sent_case> {};

// One body for both tables instantiated below. The name cases are repeated by SentWithoutSlack
// with the other safeclib.
TEST_P(Sent, OneOperationReceivesTheEntry)
{
    check_sent(GetParam(), safeclib::linked);
}

INSTANTIATE_TEST_SUITE_P(Cases, Sent, testing::ValuesIn(sent_cases), rule_name<sent_case>);
INSTANTIATE_TEST_SUITE_P(Names, Sent, testing::ValuesIn(name_cases), rule_name<sent_case>);

class SentWithoutSlack : public testing::TestWithParam<sent_case> {};

// Takes only name_cases, as interface names are what goes through safeclib's copy. A tarnel that
// relied on the copy to clear the bytes after the NUL would pass Sent and fail here.
TEST_P(SentWithoutSlack, OneOperationReceivesTheEntry)
{
    check_sent(GetParam(), safeclib::without_slack);
}

INSTANTIATE_TEST_SUITE_P(Names, SentWithoutSlack, testing::ValuesIn(name_cases),
                         rule_name<sent_case>);

// A run that sends nothing and ends with status 255.
struct unsent_case {
    const char *name;
    std::vector<std::string> arguments;
    // The complete standard output, in the order of the arguments. A refusal does not stop the
    // reading, so -O XYZ followed by a too long -I and -p udp gives three messages; the usage or a
    // word that is not an option ends it, and nothing after that is reported.
    std::string expected_out;
    // True for an unknown option and for a value missing at the end of the line. -M prints the
    // same usage but is a valid option, so its rows leave this false.
    bool expect_diagnostic = false; // the option parser writes on standard error
    manual_phrase manual{};
};

// Several rows depend on getopt taking the next argument as a value whatever it looks like. In
// {"-R", "-T", "i6"} the WAN name becomes "-T", which is refused for its dash, and "i6" is then a
// word on its own, so dash_wan("-T") is followed by bad_argument("i6"). A row with such a slip
// must expect both messages.
const unsent_case unsent_cases[] = {
    // Refused values: each is reported as its option is read.
    {"lower_case_operation", {"-O", "del"}, bad_operation},
    {"unknown_operation_after_a_valid_one", {"-O", "DEL", "-O", "XYZ"}, bad_operation},
    {"operation_with_trailing_text", {"-O", "ADDX"}, bad_operation},
    {"operation_prefix", {"-O", "AD"}, bad_operation},
    {"operation_spelled_out", {"-O", "DEL", "-O", "DELETE"}, bad_operation},
    {"empty_operation", {"-O", ""}, bad_operation},
    {"lan_name_one_byte_too_long", {"-I", name_too_long}, bad_lan},
    {"wan_name_one_byte_too_long", {"-R", name_too_long}, bad_wan},
    {"wan_name_longer_than_the_field", {"-R", name_too_long + "uvw"}, bad_wan},
    {"name_of_few_characters_but_too_many_bytes", {"-I", utf8_name_too_long}, bad_lan},
    {"v6_text_under_v4", {"-G", "ff05::2"}, bad_group_v4},
    {"v4_text_under_v6", {"-T", "i6", "-G", "239.1.1.1"}, bad_group_v6},
    {"octet_out_of_range", {"-S", "192.168.1.256"}, bad_source_v4},
    {"v4_source_under_v6", {"-T", "i6", "-S", "1.2.3.4"}, bad_source_v6},
    {"empty_address", {"-S", ""}, bad_source_v4},
    {"protocol_name",
     {"-p", "udp"},
     bad_proto,
     false,
     {exit_status, "Nothing was sent: a refused value or argument,"}},
    {"unsigned_32_bit_number",
     {"-p", "4294967295"},
     bad_proto,
     false,
     {description, "and nothing else, not even a blank: 4294967295 is refused."}},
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
    {"unknown_option", {"-x"}, usage_text, true, {exit_status, "an unknown option,"}},
    {"missing_argument",
     {"-O", "DEL", "-I"},
     usage_text,
     true,
     {exit_status, "a value missing at the end, or -M."}},
    {"option_M", {"-M"}, usage_text, false, {exit_status, "a value missing at the end, or -M."}},
    {"usage_after_a_valid_request", {"-O", "DEL", "-I", "br0", "-M", "-p", "17"}, usage_text},
    {"refusal_then_usage", {"-p", "udp", "-x"}, bad_proto + usage_text, true},
    {"usage_ends_the_reading", {"-p", "udp", "-x", "-s", "foo"}, bad_proto + usage_text, true},
    {"refusal_then_M", {"-m", "1", "-M"}, bad_mac + usage_text},
    // Option reading ends at the first argument that is not an option, or after
    // "--"; tarnel takes no operands, so anything left there refuses the run.
    {"missing_dash",
     {"-O", "DEL", "-I", "br0", "-R", "eth0", "G", "239.1.1.1", "-S", "10.0.0.1"},
     bad_argument("G")},
    {"word_before_the_options",
     {"word", "-O", "DEL"},
     bad_argument("word"),
     false,
     {exit_status, "Nothing was sent: a refused value or argument,"}},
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
         // Each of the 300 bytes is quoted as four characters, so 1200 are expected. Escaped text
         // grows to four times its input, and this row would show it being cut at a smaller limit.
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

// The rows include valid requests followed by something refused, such as -O DEL -I br0 -M. They
// pass only if tarnel reads all its arguments before it calls the library.
TEST_P(Unsent, NothingReachesTheLibrary)
{
    const unsent_case &c = GetParam();
    const tarnel_outcome outcome = run_tarnel(c.arguments);

    EXPECT_EQ(outcome.exit_status, 255);
    EXPECT_EQ(outcome.out, c.expected_out);
    // The wording of the option parser's message is not fixed here, only whether there is one. In
    // rows without the flag, any text on standard error is a failure.
    if (c.expect_diagnostic)
        EXPECT_NE(outcome.err, "");
    else
        EXPECT_EQ(outcome.err, "");
    // Checked apart from the status, since a library result of -1 also ends a run with 255: the
    // status alone does not prove that nothing was sent.
    EXPECT_EQ(outcome.calls.size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Cases, Unsent, testing::ValuesIn(unsent_cases), rule_name<unsent_case>);

// Both streams into one file, as `>log 2>&1` has them: each line is there in
// the order it was printed.
struct ordering_case {
    const char *name;
    std::vector<std::string> arguments;
    // Refusals printed before the parser meets the bad option. They must be in the file before the
    // parser writes, although standard output to a file is normally buffered and standard error is
    // not.
    std::string before_diagnostic; // standard output before the parser's message
    std::string after_diagnostic;  // and after it
};

const ordering_case ordering_cases[] = {
    {"refusal_then_unknown_option", {"-O", "bad", "-x"}, bad_operation, usage_text},
    {"refusals_then_missing_value",
     {"-p", "udp", "-m", "1", "-I"},
     bad_proto + bad_mac,
     usage_text},
};

class SharedLog : public testing::TestWithParam<ordering_case> {};

// If tarnel left its refusals in the buffer while the parser wrote its message, the shared file
// would begin with that message and the comparison would fail.
TEST_P(SharedLog, KeepsTheOrderOfEvents)
{
    const ordering_case &c = GetParam();
    // A first run with separate streams gives the parser's message as this system words it. The
    // second run has the same arguments, so that text can be looked for between the two pieces of
    // standard output.
    const tarnel_outcome separate = run_tarnel(c.arguments);
    process_settings one_file;
    one_file.out = standard_output::shared_with_err;
    const tarnel_outcome shared = run_tarnel(c.arguments, {}, one_file);

    // Fatal, because with an empty message the expected text would be before + after, and the test
    // would pass without showing anything about the order.
    ASSERT_NE(separate.err, "");
    EXPECT_EQ(shared.out, c.before_diagnostic + separate.err + c.after_diagnostic);
    EXPECT_EQ(shared.exit_status, 255);
    EXPECT_EQ(shared.calls.size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedLog, testing::ValuesIn(ordering_cases),
                         rule_name<ordering_case>);

// The stand-in's line for each request, on standard error.
struct described_case {
    const char *name;
    std::vector<std::string> arguments;
    std::string library_result;
    int expected_status;
    std::string expected_err;
};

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

// The false turns quiet off, so the description is written. Neither standard output nor the
// recorded call is checked here; Sent does that for the same kinds of request.
TEST_P(StandIn, DescribesEachRequestOnStandardError)
{
    const described_case &c = GetParam();
    const tarnel_outcome outcome = run_tarnel(c.arguments, {c.library_result, false});
    EXPECT_EQ(outcome.exit_status, c.expected_status);
    EXPECT_EQ(outcome.err, c.expected_err);
}

INSTANTIATE_TEST_SUITE_P(Requests, StandIn, testing::ValuesIn(described_cases),
                         rule_name<described_case>);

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

// These come near to being numbers: " 5" has a leading blank, "5x" trailing text, 2147483648 is
// one above the largest int and 0x10 is not decimal. No name generator is given, so GoogleTest
// names the tests by index, 0 to 6.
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

// An empty path fails to open with ENOENT, so it is an error and does not mean "no file".
// /dev/full opens normally and fails on writing with ENOSPC, which reaches the write branch
// without filling a disk; it needs a system that has that device.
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
    // The reason is taken from strerror at run time, so the test does not fix the system's
    // wording, only which error it has to be.
    EXPECT_EQ(outcome.err, std::string("libbrisolt stand-in: cannot ") + c.doing +
                               " BRISOLT_STANDIN_REQUESTS=\"" + c.requests +
                               "\": " + std::strerror(c.error) + "; returning -1\n");
}

INSTANTIATE_TEST_SUITE_P(Files, StandInRequests, testing::ValuesIn(lost_record_cases),
                         rule_name<lost_record_case>);

// Two runs, one file: the stand-in appends each request to what is there.
TEST(StandInRequests, AppendsEachRequestToTheFile)
{
    // mkstemp replaces the six X in place, so the string cannot be const, and the path is usable
    // only after the call. It creates the file empty, which makes the two requests read back later
    // the only ones in it.
    std::string path = testing::TempDir() + "tarnel-requests-XXXXXX";
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    // The descriptor is not needed: the runs get the path and open the file themselves.
    close(fd);
    library_behaviour library;
    library.requests = path.c_str();
    EXPECT_EQ(run_tarnel({"-O", "ADD", "-I", "br0"}, library).exit_status, 0);
    EXPECT_EQ(run_tarnel({"-O", "DEL", "-R", "eth0"}, library).exit_status, 0);

    const std::vector<library_call> calls = read_requests(path);
    // Removed before the ASSERT below, which would leave the test on failure and the file in the
    // temporary folder. The calls have been read by then.
    std::remove(path.c_str());
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].function, add);
    EXPECT_EQ(calls[1].function, del);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(calls[0].entry.data())), "br0");
    // The WAN name starts at byte 20 of the record, after the 20 bytes of the LAN name. Both names
    // end with a NUL inside their fields, so the conversion to std::string stops there.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(calls[1].entry.data()) + 20), "eth0");
}

// Each number option at its limits and one past them.
struct number_limit_case {
    const char *name;
    std::vector<std::string> arguments;
    bool sent;
    manual_phrase manual{};
};

// The limits are those of a signed 32-bit integer, repeated for -p, -s and -d so that an option
// with a check of its own cannot differ unnoticed. The rows show acceptance only; the values
// stored are checked by the number rows of sent_cases.
const number_limit_case number_limit_cases[] = {
    {"p_at_the_lowest",
     {"-p", "-2147483648"},
     true,
     {description, "from -2147483648 to 2147483647, and nothing else"}},
    {"p_at_the_highest", {"-p", "2147483647"}, true},
    {"p_below_the_lowest", {"-p", "-2147483649"}, false},
    {"p_above_the_highest", {"-p", "2147483648"}, false},
    {"s_at_the_lowest", {"-s", "-2147483648"}, true},
    {"s_at_the_highest", {"-s", "2147483647"}, true},
    {"s_below_the_lowest", {"-s", "-2147483649"}, false},
    {"s_above_the_highest", {"-s", "2147483648"}, false},
    {"d_at_the_lowest", {"-d", "-2147483648"}, true},
    {"d_at_the_highest", {"-d", "2147483647"}, true},
    {"d_below_the_lowest", {"-d", "-2147483649"}, false},
    {"d_above_the_highest", {"-d", "2147483648"}, false},
};

class NumberLimit : public testing::TestWithParam<number_limit_case> {};

TEST_P(NumberLimit, IsSentWithinTheRangeAndRefusedPastIt)
{
    const number_limit_case &c = GetParam();
    const tarnel_outcome outcome = run_tarnel(c.arguments);
    EXPECT_EQ(outcome.exit_status, c.sent ? 0 : 255);
    EXPECT_EQ(outcome.calls.size(), c.sent ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(Numbers, NumberLimit, testing::ValuesIn(number_limit_cases),
                         rule_name<number_limit_case>);

// The bytes that each option fills, and no other: each option with a value
// whose bytes are not 0, so that it shows in every range it fills.
struct byte_range {
    // Both ends are included: {0, 19} is the 20 bytes of a name.
    int first;
    int last;
};

struct byte_map_case {
    const char *name;
    std::vector<std::string> arguments;
    const char *expected_call;
    // An empty list means that the whole record must stay zero, as for -T alone. Neighbouring
    // fields are listed as separate ranges, for example {40, 43} and {44, 59}, because each range
    // must show a change of its own; one range {40, 59} would pass with the kind missing.
    std::vector<byte_range> filled;
    manual_phrase manual{};
};

// The groups have no leading zeros, so 102 is the bytes 01 02 and f10 is 0f 10. The address is the
// bytes 1 to 16 in order, none of them zero.
const std::string v6_of_nonzero_bytes = "102:304:506:708:90a:b0c:d0e:f10";

// The address rows use IPv6 since its kind is 1; the IPv4 kind is 0 and would leave bytes 40 to 43
// or 60 to 63 unchanged. In the name rows the last byte of the range is the NUL, which is enough,
// as a range needs only one byte that is not zero.
const byte_map_case byte_map_cases[] = {
    {"no_options",
     {},
     add,
     {},
     {notes, "The library receives the entry as a record of 100 bytes,"}},
    {"I", {"-I", longest_name}, add, {{0, 19}}, {notes, "0 to 19 -I LAN interface name,"}},
    {"R",
     {"-R", longest_name},
     add,
     {{20, 39}},
     {notes, "20 to 39 -R WAN interface name, the same"}},
    {"G",
     {"-T", "i6", "-G", v6_of_nonzero_bytes},
     add,
     {{40, 43}, {44, 59}},
     {notes, "40 to 43 -G group address kind 44 to 59 -G group address"}},
    {"S",
     {"-T", "i6", "-S", v6_of_nonzero_bytes},
     add,
     {{60, 63}, {64, 79}},
     {notes, "60 to 63 -S source address kind 64 to 79 -S source address"}},
    {"p", {"-p", "16909060"}, add, {{80, 83}}, {notes, "80 to 83 -p protocol"}},
    {"s", {"-s", "16909060"}, add, {{84, 87}}, {notes, "84 to 87 -s source port"}},
    {"d", {"-d", "16909060"}, add, {{88, 91}}, {notes, "88 to 91 -d destination port"}},
    {"m",
     {"-m", "01:02:03:04:05:06"},
     add,
     {{92, 97}},
     {notes, "92 to 97 -m MAC address, the first group in byte 92 98 to 99 \\(em padding, always "
             "zero"}},
    {"T", {"-T", "i6"}, add, {}, {notes, "since -T itself writes nothing into the entry."}},
    {"O", {"-O", "DEL"}, del, {}},
};

class ByteMap : public testing::TestWithParam<byte_map_case> {};

// Checks in both directions: no byte outside the listed ranges has changed, and every listed range
// has. The first alone would pass if the option were ignored, the second alone if it also wrote
// elsewhere.
TEST_P(ByteMap, OptionFillsItsBytesAlone)
{
    const byte_map_case &c = GetParam();
    const tarnel_outcome outcome = run_tarnel(c.arguments);
    EXPECT_EQ(outcome.exit_status, 0);
    ASSERT_EQ(outcome.calls.size(), 1U);
    EXPECT_EQ(outcome.calls[0].function, c.expected_call);
    const entry_bytes &bytes = outcome.calls[0].entry;
    auto owns = [&c](int byte) {
        for (const byte_range &range : c.filled)
            if (range.first <= byte && byte <= range.last)
                return true;
        return false;
    };
    for (int byte = 0; byte < static_cast<int>(bytes.size()); ++byte)
        if (bytes[static_cast<size_t>(byte)] != 0)
            EXPECT_TRUE(owns(byte)) << "byte " << byte << " changed";
    // Looks for at least one nonzero byte per range. Which of the four bytes of an integer are set
    // does not matter here; the byte order is covered by integers_in_the_hosts_byte_order.
    for (const byte_range &range : c.filled) {
        bool changed = false;
        for (int byte = range.first; byte <= range.last; ++byte)
            changed = changed || bytes[static_cast<size_t>(byte)] != 0;
        EXPECT_TRUE(changed) << "none of bytes " << range.first << " to " << range.last;
    }
}

INSTANTIATE_TEST_SUITE_P(Options, ByteMap, testing::ValuesIn(byte_map_cases),
                         rule_name<byte_map_case>);

// Changes only how the libraries are found and bound; the other settings keep their defaults.
// bind_now stands for a run with LD_BIND_NOW set.
process_settings libraries_found(libraries found, bool bind_now = false)
{
    process_settings settings;
    settings.found = found;
    settings.bind_now = bind_now;
    return settings;
}

// Changes only the two streams and the treatment of SIGPIPE. With the signal ignored a write to a
// pipe without a reader fails and the process goes on, so the same arguments end with 255 instead
// of 141.
process_settings streams(standard_output out, standard_error err, bool sigpipe_ignored = false)
{
    process_settings settings;
    settings.out = out;
    settings.err = err;
    settings.sigpipe_ignored = sigpipe_ignored;
    return settings;
}

// How the process is started: a library or an operation missing, a stream
// whose reader has gone.
struct process_case {
    const char *name;
    std::vector<std::string> arguments;
    process_settings settings;
    // Differs from at_start where only an unused function is missing. For without_del_adds it is
    // 0, as the add never looks up the missing delete, while binding everything at start fails
    // with 127. Both are given because the test finds out at run time which kind of tarnel it has.
    int lazily;   // the status where tarnel binds lazily and LD_BIND_NOW is not set
    int at_start; // where every function is bound at start
    bool sent;    // whether the request reaches the library, in a run that does not end 127
    const char *loader_names = nullptr; // what the loader's message names, in a run that ends 127
    bool loud = false;                  // the stand-in describes the request on standard error
    manual_phrase manual{};
};

const auto unread_stdout = streams(standard_output::unread_pipe, standard_error::file);
const auto unread_stderr = streams(standard_output::file, standard_error::unread_pipe);

// 127 is the status when the loader cannot start or bind the program, and 141 is 128 + 13 for a
// death by SIGPIPE. An unread pipe does no harm unless something is written to it:
// request_with_an_unread_pipe ends with 0 because a request prints nothing on standard output.
const process_case process_cases[] = {
    {"no_libbrisolt",
     {"-O", "ADD"},
     libraries_found(libraries::no_libbrisolt),
     127,
     127,
     false,
     "libbrisolt",
     false,
     {exit_status,
      "libbrisolt.so or libsafec is missing, or lacks an operation that tarnel calls."}},
    {"no_libbrisolt_for_the_usage",
     {"-M"},
     libraries_found(libraries::no_libbrisolt),
     127,
     127,
     false,
     "libbrisolt",
     false,
     {exit_status, "A missing library fails every run, at start."}},
    {"no_libsafec",
     {"-O", "ADD"},
     libraries_found(libraries::no_libsafec),
     127,
     127,
     false,
     "libsafec"},
    {"without_del_deletes",
     {"-O", "DEL"},
     libraries_found(libraries::without_del),
     127,
     127,
     false,
     "fapi_mch_del_entry",
     false,
     {exit_status,
      "a library that lacks only fapi_mch_del_entry fails only the runs with -O DEL,"}},
    {"without_del_deletes_bound_now",
     {"-O", "DEL"},
     libraries_found(libraries::without_del, true),
     127,
     127,
     false,
     "fapi_mch_del_entry"},
    {"without_del_adds",
     {"-O", "ADD"},
     libraries_found(libraries::without_del),
     0,
     127,
     true,
     "fapi_mch_del_entry",
     false,
     {exit_status, "each operation is bound when it is first called:"}},
    {"without_del_adds_bound_now",
     {"-O", "ADD"},
     libraries_found(libraries::without_del, true),
     127,
     127,
     false,
     "fapi_mch_del_entry",
     false,
     {exit_status, "and wherever LD_BIND_NOW is set."}},
    {"without_del_usage",
     {"-M"},
     libraries_found(libraries::without_del),
     255,
     127,
     false,
     "fapi_mch_del_entry",
     false,
     {exit_status, "a run that calls no operation, with -M or a refused value, still exits 255."}},
    {"without_del_refused_value",
     {"-p", "udp"},
     libraries_found(libraries::without_del),
     255,
     127,
     false,
     "fapi_mch_del_entry"},
    {"without_del_usage_bound_now",
     {"-M"},
     libraries_found(libraries::without_del, true),
     127,
     127,
     false,
     "fapi_mch_del_entry"},
    {"usage_into_an_unread_pipe",
     {"-M"},
     unread_stdout,
     141,
     141,
     false,
     nullptr,
     false,
     {exit_status, "standard output or standard error is a pipe whose reader has already gone,"}},
    {"refusal_into_an_unread_pipe", {"-O", "del"}, unread_stdout, 141, 141, false},
    {"word_into_an_unread_pipe", {"word"}, unread_stdout, 141, 141, false},
    {"diagnostic_into_an_unread_pipe",
     {"-x"},
     unread_stderr,
     141,
     141,
     false,
     nullptr,
     false,
     {exit_status, "kills tarnel with SIGPIPE, which a shell reports as 128 + 13."}},
    {"request_with_an_unread_pipe",
     {"-O", "ADD"},
     unread_stdout,
     0,
     0,
     true,
     nullptr,
     false,
     {exit_status, "tarnel and getopt write only in runs that send nothing;"}},
    {"usage_into_an_unread_pipe_sigpipe_ignored",
     {"-M"},
     streams(standard_output::unread_pipe, standard_error::file, true),
     255,
     255,
     false,
     nullptr,
     false,
     {exit_status, "where SIGPIPE is ignored, the lines are lost and the status is 255 as well."}},
    {"diagnostic_into_an_unread_pipe_sigpipe_ignored",
     {"-x"},
     streams(standard_output::file, standard_error::unread_pipe, true),
     255,
     255,
     false},
    {"library_writes_into_an_unread_pipe",
     {"-O", "ADD"},
     unread_stderr,
     141,
     141,
     true,
     nullptr,
     true,
     {exit_status, "or wrote to such a pipe itself during its operation."}},
};

class Process : public testing::TestWithParam<process_case> {};

TEST_P(Process, EndsWithTheStatusTheManualGives)
{
    const process_case &c = GetParam();
    // The rows without libsafec only work where the test supplies that library itself and can
    // withhold it.
    if (c.settings.found == libraries::no_libsafec && !safeclib_is_a_stand_in())
        GTEST_SKIP() << "tarnel loads the system's safeclib, which a run cannot leave out";
    library_behaviour library;
    library.quiet = !c.loud;
    const tarnel_outcome outcome = run_tarnel(c.arguments, library, c.settings);

    // LD_BIND_NOW overrides lazy binding, so a row with bind_now gets the at_start status even
    // from a tarnel linked to bind lazily.
    const bool at_start = c.settings.bind_now || !tarnel_binds_lazily();
    const int expected = at_start ? c.at_start : c.lazily;
    EXPECT_EQ(outcome.exit_status, expected)
        << (at_start ? "bound at start" : "bound lazily") << "; standard error: " << outcome.err;
    // A run that ends with 127 has sent nothing, whatever the row says. without_del_adds has sent
    // = true: one call is expected when bound lazily, none when bound at start.
    EXPECT_EQ(outcome.calls.size(), c.sent && expected != 127 ? 1U : 0U);
    // The loader writes its message only in runs that it ends, so the name is looked for only
    // then. without_del_usage carries a name but ends with 255 under lazy binding, and no message
    // is expected there.
    if (expected == 127 && c.loader_names != nullptr)
        EXPECT_NE(outcome.err.find(c.loader_names), std::string::npos) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(Settings, Process, testing::ValuesIn(process_cases),
                         rule_name<process_case>);

// The exported functions, called in tarnel's own process by the preloaded
// probe (exports_probe.c), which prints "result N" and ends the process.
struct probe_case {
    const char *name;
    const char *probe; // TARNEL_EXPORTS_PROBE
    std::string library_result;
    standard_output out;
    // Kept as text, since the probe prints the result as text and one value stands for a whole
    // range. The results are those of the function itself, so -3 and 256 appear unchanged where an
    // exit status would be 253 and 1.
    const char *expected_result; // "non-negative": any result of 0 or more
    std::string expected_out;
    const char *expected_call; // nullptr: none
    manual_phrase manual{};
};

const probe_case probe_cases[] = {
    // 256, which the exit status would mend to 1.
    {"code_0_adds",
     "invoke 0",
     "256",
     standard_output::file,
     "256",
     "",
     add,
     {notes, "names: 0 adds it, 1 updates it and 2 deletes it."}},
    {"code_1_updates", "invoke 1", "256", standard_output::file, "256", "", update},
    {"code_2_deletes",
     "invoke 2",
     "-3",
     standard_output::file,
     "-3",
     "",
     del,
     {notes, "It returns the library's result unchanged, not mended as the exit status is."}},
    {"code_3",
     "invoke 3",
     "",
     standard_output::file,
     "1",
     "\n Invalid Operation... \n",
     nullptr,
     {notes, "Any other code prints \" Invalid Operation... \", calls nothing and returns 1."}},
    {"code_minus_1", "invoke -1", "", standard_output::file, "1", "\n Invalid Operation... \n",
     nullptr},
    {"usage",
     "usage",
     "",
     standard_output::file,
     "non-negative",
     usage_text,
     nullptr,
     {notes, "Prints the two lines of the usage on standard output"}},
    {"usage_on_a_full_device",
     "usage",
     "",
     standard_output::full_device,
     "-1",
     "",
     nullptr,
     {notes, "non-negative when the line was written, EOF on a write error."}},
    // Found by its name in the dynamic symbol table, as the usage found by
    // -M shows; a main that is not exported leaves the run as it was.
    {"main_by_name", "main", "", standard_output::file, "-1", usage_text, nullptr},
};

class ExportedFunction : public testing::TestWithParam<probe_case> {};

TEST_P(ExportedFunction, ReturnsWhatTheManualSays)
{
    const probe_case &c = GetParam();
    library_behaviour library;
    library.result = c.library_result;
    process_settings settings;
    settings.probe = c.probe;
    settings.out = c.out;
    // The arguments would send an add if tarnel's own main ran. As the probe ends the process
    // first, code_3 can expect no call and code_0 exactly one; a run that went on would add a call
    // to both.
    const tarnel_outcome outcome = run_tarnel({"-O", "ADD"}, library, settings);

    // The probe ends with 0 whatever the function returned. The returned value has to be read from
    // standard error.
    EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.expected_out);
    // "result " is 7 characters. Anything else on standard error leaves the string empty, which
    // the non-negative check below then refuses.
    const std::string result = outcome.err.substr(0, 7) == "result " ? outcome.err.substr(7) : "";
    // A size above 1 means a digit and at least the newline after it, as in "0\n". A negative
    // result begins with '-', which is not a digit. The cast is needed because isdigit is
    // undefined for a negative char.
    if (std::string(c.expected_result) == "non-negative")
        EXPECT_TRUE(result.size() > 1 && std::isdigit(static_cast<unsigned char>(result[0])) != 0)
            << outcome.err;
    else
        EXPECT_EQ(outcome.err, std::string("result ") + c.expected_result + "\n");
    if (c.expected_call == nullptr) {
        EXPECT_EQ(outcome.calls.size(), 0U);
    } else {
        ASSERT_EQ(outcome.calls.size(), 1U);
        EXPECT_EQ(outcome.calls[0].function, c.expected_call);
    }
}

INSTANTIATE_TEST_SUITE_P(Probe, ExportedFunction, testing::ValuesIn(probe_cases),
                         rule_name<probe_case>);

// The manual's words in a section, as they read: one blank between words,
// roff's requests and comments left out, macro names dropped but for what
// they print (-X for Fl X, tarnel for Nm), punctuation joined to its word.
std::string manual_words(const std::string &manual, const std::string &section)
{
    // Compared with the first token of a line after its dot. The line is then left out with its
    // arguments, so text on such a line never reaches a phrase. The last entry is the \" that
    // begins a comment.
    static const char *const dropped_lines[] = {"Pp", "Bd", "Ed", "Bl", "El",  "Ss",
                                                "Sh", "Dd", "Dt", "Os", "\\\""};
    // Names that print nothing themselves when they stand later on a request line; Fl, Nm and Ns
    // are handled apart. A macro that is not listed here would come out as an ordinary word and
    // break the phrases around it. In a line of plain text the same names are words and stay.
    static const char *const macros[] = {"It", "Fl", "Ar", "Cm", "Ql", "Li", "Pq", "Ns", "Dv",
                                         "Fn", "Ev", "Pa", "Sx", "Em", "Ta", "Op", "Nm", "Va",
                                         "Fa", "Ft", "Xr", "Dq", "Sq", "Vt", "Nd"};
    // Generic, so that it takes arrays of different lengths by reference and can still loop over
    // them.
    auto is_one_of = [](const std::string &word, const auto &names) {
        for (const char *name : names)
            if (word == name)
                return true;
        return false;
    };
    std::string words;
    std::string current;
    bool join = false; // the next word joins the last one
    // Appends one word with the right spacing. It takes a copy, because the escapes are changed in
    // place: \- becomes a dash and \& disappears.
    auto emit = [&](std::string word) {
        for (size_t at = 0; (at = word.find("\\-", at)) != std::string::npos; ++at)
            word.replace(at, 2, "-");
        // Does not advance after erasing: what followed the \& now stands at the same place and
        // may be another one.
        for (size_t at = 0; (at = word.find("\\&", at)) != std::string::npos;)
            word.erase(at, 2);
        if (word.empty() || word == "\\e") // a literal line's continuation
            return;
        // True for a word made only of punctuation, such as "," or ")." in a macro's arguments. It
        // gets no blank before it, so the tokens x and , read as "x,".
        const bool closing = word.find_first_not_of(",.;:)?!") == std::string::npos;
        if (!words.empty() && !join && !closing)
            words += ' ';
        words += word;
        // Set anew after each word printed, so a join lasts for one word. "(" attaches the next
        // word to itself, and after any other word the blank returns unless Ns asks otherwise.
        join = word == "(";
    };
    size_t position = 0;
    while (position < manual.size()) {
        size_t end = manual.find('\n', position);
        if (end == std::string::npos)
            end = manual.size();
        const std::string line = manual.substr(position, end - position);
        // For a last line without a newline, end is the manual's size and position goes one past
        // it, which ends the loop.
        position = end + 1;
        // Tested before the section filter, as these lines are what changes the section. The name
        // is the rest of the line exactly as it stands, so quotes or a trailing blank in the
        // manual would keep it from matching.
        if (line.rfind(".Sh ", 0) == 0) {
            current = line.substr(4);
            continue;
        }
        if (current != section)
            continue;
        std::vector<std::string> tokens;
        std::string token;
        // The blank added at the end pushes out the last token. Splitting is on blanks only, and
        // quotes stay in the words, which is why the phrases for Fn lines contain \"mch_entry
        // *entry\".
        for (const char c : line + " ") {
            if (c == ' ' || c == '\t') {
                if (!token.empty())
                    tokens.push_back(token);
                token.clear();
            } else {
                token += c;
            }
        }
        if (tokens.empty())
            continue;
        // tokens[0] has at least one character, since empty tokens are not stored, so its first
        // character can be read.
        const bool request = tokens[0][0] == '.';
        if (request && is_one_of(tokens[0].substr(1), dropped_lines))
            continue;
        for (size_t i = 0; i < tokens.size(); ++i) {
            // Only the first token of a request has a dot to remove. Macros later on the same line
            // are written without one.
            std::string name = i == 0 && request ? tokens[i].substr(1) : tokens[i];
            // Ordinary words go out here: all tokens of a text line, and on a request line those
            // after the first that name no macro. The first token of a request is never printed as
            // a word, listed or not.
            if (!request || (i > 0 && !is_one_of(name, macros))) {
                emit(tokens[i]);
            } else if (name == "Fl") {
                // Fl joins its dash to the next token unless that is a macro. ".Fl I Ar x" gives
                // "-I" and then "x"; Fl followed by a macro or by nothing gives a lone "-".
                const bool has_flag = i + 1 < tokens.size() && !is_one_of(tokens[i + 1], macros);
                // The increment consumes the flag's letter, which the loop would otherwise print a
                // second time.
                emit(has_flag ? "-" + tokens[++i] : "-");
            } else if (name == "Nm") {
                emit("tarnel");
            } else if (name == "Ns") {
                // Prints nothing, but makes the next word follow without a blank: "Nm Ns 's" reads
                // "tarnel's".
                join = true;
            }
        }
    }
    return words;
}

// Each row's phrase is in its section of the manual; where one is gone, the
// row no longer shows what the manual says. A table whose rows name phrases
// is listed in ManualPhrases.AreInTheManual.
template <typename row, size_t count>
void expect_phrases(const char *table, const row (&rows)[count], const std::string &manual,
                    int &named)
{
    for (const row &r : rows) {
        // Not all rows stand for a phrase, and those that do not leave the counter alone.
        if (r.manual.section == nullptr)
            continue;
        ++named;
        const std::string words = manual_words(manual, r.manual.section);
        // A plain substring search, so the row's words must have the spacing that manual_words
        // produces. It does not stop the test, and one run lists all phrases that are gone.
        EXPECT_NE(words.find(r.manual.words), std::string::npos)
            << "the row " << table << "/" << test_name(r.name) << " stands for the manual's "
            << r.manual.section << " \"" << r.manual.words << "\", which it no longer says";
    }
}

TEST(ManualPhrases, AreInTheManual)
{
    const std::string manual = read_file(TARNEL_MANUAL);
    // Fatal, since with an empty text every row that names a phrase would be reported as missing
    // and hide the real cause.
    ASSERT_NE(manual, "") << "cannot read " << TARNEL_MANUAL;
    int named = 0;
    expect_phrases("Sent", sent_cases, manual, named);
    expect_phrases("Sent/Names", name_cases, manual, named);
    expect_phrases("Unsent", unsent_cases, manual, named);
    expect_phrases("NumberLimit", number_limit_cases, manual, named);
    expect_phrases("ByteMap", byte_map_cases, manual, named);
    expect_phrases("Process", process_cases, manual, named);
    expect_phrases("ExportedFunction", probe_cases, manual, named);
    // Fails if none of the tables named a phrase, in which case the searches above would have
    // passed without checking anything.
    EXPECT_GT(named, 0);

    // Every command line of EXAMPLES is a row's.
    const std::string examples = manual_words(manual, "EXAMPLES");
    size_t command_lines = 0;
    // The blank before and the dash after pick out command lines; "tarnel" within a sentence is
    // not followed by an option. Moving on by one is enough to get past a match.
    for (size_t at = 0; (at = examples.find(" tarnel -", at)) != std::string::npos; ++at)
        ++command_lines;
    size_t example_rows = 0;
    // Adds 1 for each matching row. Only sent_cases is counted, so an example has to have its row
    // in that table. The null check comes first because a std::string cannot be built from a null
    // pointer.
    for (const sent_case &c : sent_cases)
        example_rows += c.manual.section != nullptr && std::string(c.manual.section) == "EXAMPLES";
    // The phrases prove that each row is in the manual; the equal counts prove the other
    // direction, that an example added to the manual has a row that runs it.
    EXPECT_EQ(command_lines, example_rows) << "EXAMPLES: " << examples;
}

// The phrase reader itself, on a few lines of roff.
TEST(ManualPhrases, ReadTheWordsAsTheyRead)
{
    // Line by line: "A name" passes as text, .Fl gives "-I", Ar vanishes, "x" is followed by a
    // joined comma, .Nm gives "tarnel" and Ns attaches "'s". .Pp is dropped, and .Sh TWO ends the
    // section, so "other" must not appear in ONE.
    const std::string manual = ".Sh ONE\nA name\n.Fl I Ar x ,\nand\n.Nm Ns 's\nvalue.\n.Pp\n"
                               ".Sh TWO\nother\n";
    EXPECT_EQ(manual_words(manual, "ONE"), "A name -I x, and tarnel's value.");
    EXPECT_EQ(manual_words(manual, "TWO"), "other");
}

} // namespace
