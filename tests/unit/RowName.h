// A table-driven test's rows are known by their own `name`: it names each case, and a failing
// row prints as it rather than as its bytes.
#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace test_support {

template <typename Row>
concept NamedRow = requires(const Row& row) {
    { row.name } -> std::convertible_to<std::string_view>;
};

template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

// GoogleTest prints a failing row with the PrintTo that lookup by argument finds, else as raw
// bytes. A file of tables brings this one in with `using test_support::PrintTo;` in the
// namespace of its rows; being constrained, it is preferred to GoogleTest's catch-all.
template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

}  // namespace test_support
