#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kavetta::fake {

// The name generator of a parameterised suite whose case struct has a `name` member, so that each row is
// listed under what it checks and can be run alone with --gtest_filter.
struct CaseName {
    template<typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return std::string(info.param.name);
    }
};

} // namespace kavetta::fake
