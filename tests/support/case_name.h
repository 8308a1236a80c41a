#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace vorn::test {

// A test name made from the description a case keeps in `what`: letters and digits as they
// are, anything else as '_'.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char c : std::string(info.param.what)) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

}  // namespace vorn::test
