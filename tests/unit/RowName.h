// The name a table-driven test gives each of its rows: the row's own `name`, so that a
// failure says which case broke.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test_support {

template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

}  // namespace test_support
