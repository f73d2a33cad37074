// SPDX-License-Identifier: MIT
#ifndef TARNEL_TESTS_ROW_NAME_H
#define TARNEL_TESTS_ROW_NAME_H

// Every table's rows carry a name (const char *): it names the row's test,
// and is what GoogleTest prints for the row.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>

// A row's name as a test's: its letters and digits, each other run as '_'.
inline std::string test_name(const char *row_name)
{
    std::string name;
    for (const char *c = row_name; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0)
            name += *c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    if (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

// The name of a row's test, for INSTANTIATE_TEST_SUITE_P.
template <typename row> std::string rule_name(const testing::TestParamInfo<row> &info)
{
    return test_name(info.param.name);
}

// The same for a row of each of two tables (testing::Combine).
template <typename first, typename second>
std::string rule_name(const testing::TestParamInfo<std::tuple<first, second>> &info)
{
    return test_name(std::get<0>(info.param).name) + "_" + test_name(std::get<1>(info.param).name);
}

// A row as GoogleTest prints it: its name. In each test file's own unnamed
// namespace, where its rows are declared, so that GoogleTest finds it for them.
namespace {

template <typename row>
auto operator<<(std::ostream &os, const row &r)
    -> std::enable_if_t<std::is_same_v<decltype(r.name), const char *>, std::ostream &>
{
    return os << r.name;
}

} // namespace

#endif
