// SPDX-License-Identifier: MIT
// The test stand-in of safeclib against safeclib's behaviour, call by call:
// each row is run against the stand-in and, where the build has it, against
// the real library, and both must give the row's result and bytes. Both are
// loaded with dlopen, so that one process holds the two.

#include "row_name.h"

#include <gtest/gtest.h>

#include <safe_lib_errno.h>
#include <safe_mem_lib.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace {

using memset_chk = errno_t (*)(void *, rsize_t, int, rsize_t, size_t);
using strncpy_chk = errno_t (*)(char *, rsize_t, const char *, rsize_t, size_t, size_t);

constexpr size_t unknown = static_cast<size_t>(-1); // an object size the compiler did not know
constexpr size_t field = 20;                        // the destination, as tarnel's names
const std::string untouched(field, 'x');

// The field's 20 bytes: text, then fill to the end.
std::string bytes(const std::string &text, char fill = '\0')
{
    return text + std::string(field - text.size(), fill);
}

enum class function { memset_s, strncpy_s };

struct safeclib_call {
    const char *name;
    function called;
    rsize_t dmax;
    rsize_t count;          // n, or slen
    int value = 0;          // memset_s
    const char *src = "";   // strncpy_s; nullptr is passed as such
    size_t destbos = field; // what safeclib's headers pass for the destination
    errno_t expected = EOK;
    std::string expected_bytes = untouched;
    std::string initial = untouched; // the field before the call
    bool null_dest = false;
    int dest_at = 0; // the destination's offset in the field
    int src_at = -1; // strncpy_s: the source's offset in the field; -1: src
};

const std::string name19 = "abcdefghijklmnopqrs";

const safeclib_call calls[] = {
    // strncpy_s, as tarnel calls it (dmax and slen 20, the source's size unknown)
    {"copy_clears_the_slack", function::strncpy_s, 20, 20, 0, "br0", field, EOK, bytes("br0"),
     bytes("abcdefghijklmnop")},
    {"copy_of_19_bytes", function::strncpy_s, 20, 20, 0, name19.c_str(), field, EOK, bytes(name19)},
    {"copy_of_20_bytes_has_no_room", function::strncpy_s, 20, 20, 0, "abcdefghijklmnopqrst", field,
     ESNOSPC, bytes("")},
    {"copy_of_the_empty_name", function::strncpy_s, 20, 20, 0, "", field, EOK, bytes(""),
     bytes("br0")},
    {"copy_stops_at_slen", function::strncpy_s, 20, 3, 0, "abcdefgh", field, EOK, bytes("abc")},
    {"copy_of_slen_0", function::strncpy_s, 20, 0, 0, "abc", field, EOK,
     std::string(1, '\0') + std::string(field - 1, 'x')},
    {"copy_to_null", function::strncpy_s, 20, 20, 0, "a", field, ESNULLP, untouched, untouched,
     true},
    {"copy_of_dmax_0", function::strncpy_s, 0, 20, 0, "a", field, ESZEROL},
    {"copy_of_dmax_above_the_limit", function::strncpy_s, RSIZE_MAX_STR + 1, 20, 0, "a", unknown,
     ESLEMAX},
    {"copy_from_null", function::strncpy_s, 20, 20, 0, nullptr, field, ESNULLP, bytes("")},
    {"copy_of_slen_above_the_limit", function::strncpy_s, 20, RSIZE_MAX_STR + 1, 0, "a", field,
     ESLEMAX, bytes("")},
    {"copy_onto_itself", function::strncpy_s, 20, 20, 0, nullptr, field, ESOVRLP, bytes(""),
     untouched, false, 0, 0},
    {"copy_running_into_its_source", function::strncpy_s, 20, 20, 0, nullptr, field, ESOVRLP,
     bytes(""), untouched, false, 0, 2},
    {"copy_whose_source_runs_into_it", function::strncpy_s, 18, 18, 0, nullptr, 18, ESOVRLP,
     "xx" + std::string(18, '\0'), untouched, false, 2, 0},
    {"copy_that_ends_before_its_source", function::strncpy_s, 10, 10, 0, nullptr, 10, EOK,
     "ab" + std::string(8, '\0') + "ab" + std::string(8, '\0'), bytes("xxxxxxxxxxab"), false, 0,
     10},
    // memset_s, as tarnel calls it (dmax and n the object's size) and around it
    {"set_clears_the_field", function::memset_s, 20, 20, 0, "", field, EOK, bytes("")},
    {"set_of_n_bytes", function::memset_s, 20, 5, 'A', "", field, EOK, bytes("AAAAA", 'x')},
    {"set_of_null", function::memset_s, 20, 20, 0, "", field, ESNULLP, untouched, untouched, true},
    {"set_of_n_0", function::memset_s, 20, 0, 'A', "", field, EOK},
    {"set_of_n_above_dmax", function::memset_s, 10, 20, 'A', "", unknown, ESNOSPC,
     bytes("AAAAAAAAAA", 'x')},
    {"set_of_dmax_above_the_limit", function::memset_s, RSIZE_MAX_MEM + 1, 5, 'A', "", unknown,
     ESLEMAX},
    {"set_of_n_above_the_limit", function::memset_s, 20, RSIZE_MAX_MEM + 1, 'A', "", unknown,
     ESLEMAX, bytes(std::string(20, 'A'))},
    {"set_of_value_above_255", function::memset_s, 20, 20, 256, "", field, ESLEMAX},
};

struct library {
    const char *name;
    const char *path;
};

class Safeclib : public testing::TestWithParam<std::tuple<library, safeclib_call>> {};

TEST_P(Safeclib, GivesSafeclibsResultAndBytes)
{
    const library &lib = std::get<0>(GetParam());
    const safeclib_call &c = std::get<1>(GetParam());
    void *handle = dlopen(lib.path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const auto set = reinterpret_cast<memset_chk>(dlsym(handle, "_memset_s_chk"));
    const auto copy = reinterpret_cast<strncpy_chk>(dlsym(handle, "_strncpy_s_chk"));
    ASSERT_NE(set, nullptr);
    ASSERT_NE(copy, nullptr);

    // Guard bytes on either side of the field show any write outside it.
    char buffer[2 + field + 2];
    std::memset(buffer, 'g', sizeof buffer);
    std::memcpy(buffer + 2, c.initial.data(), field);
    char *const in_field = buffer + 2;
    char *const dest = c.null_dest ? nullptr : in_field + c.dest_at;
    errno_t result = 0;
    if (c.called == function::memset_s) {
        result = set(dest, c.dmax, c.value, c.count, c.destbos);
    } else {
        const char *src = c.src_at >= 0 ? in_field + c.src_at : c.src;
        result = copy(dest, c.dmax, src, c.count, c.destbos, unknown);
    }
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(std::string(in_field, field), c.expected_bytes);
    EXPECT_EQ(std::string(buffer, 2), "gg");
    EXPECT_EQ(std::string(buffer + 2 + field, 2), "gg");
    dlclose(handle);
}

const library libraries[] = {
#ifdef TARNEL_REAL_SAFECLIB
    {"real", TARNEL_REAL_SAFECLIB},
#endif
    {"standin", TARNEL_SAFECLIB_STANDIN},
};

INSTANTIATE_TEST_SUITE_P(Calls, Safeclib,
                         testing::Combine(testing::ValuesIn(libraries), testing::ValuesIn(calls)),
                         (rule_name<library, safeclib_call>));

} // namespace
