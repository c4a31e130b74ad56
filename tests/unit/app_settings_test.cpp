/*
 * Pins the text that version_text writes for a SemanticVersion. A table of versions and expected
 * texts runs through one parameterised comparison, and a failure prints the version field by
 * field.
 */
#include "platform/app_settings.h"

#include "fake/case_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace kavetta::platform {
namespace {

struct VersionTextCase {
    std::string_view name;
    SemanticVersion version;
    std::string_view text;

    // GoogleTest finds this by argument-dependent lookup, which is why it is a friend inside the
    // case type.
    friend void PrintTo(const VersionTextCase& c, std::ostream* os)
    {
        *os << c.version.major << ", " << c.version.minor << ", " << c.version.patch << ", "
            << testing::PrintToString(c.version.pre_release) << ", " << testing::PrintToString(c.version.build);
    }
};

class VersionText : public testing::TestWithParam<VersionTextCase> { };

TEST_P(VersionText, IsTheSemanticVersionWrittenOut)
{
    EXPECT_EQ(version_text(GetParam().version), GetParam().text);
}

// An empty pre-release or build brings no "-" or "+" with it. The largest major is 2^64 - 1, so a
// signed or narrower number on the way to the text would break that case.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionText,
    testing::Values(VersionTextCase { "release", { 1, 1, 0, {}, {} }, "1.1.0" },
                    VersionTextCase { "pre_release_and_build", { 2, 0, 0, "beta.1", "7" }, "2.0.0-beta.1+7" },
                    VersionTextCase { "pre_release", { 1, 0, 0, "rc.1", {} }, "1.0.0-rc.1" },
                    VersionTextCase { "build", { 0, 0, 1, {}, "exp.sha.5114f85" }, "0.0.1+exp.sha.5114f85" },
                    VersionTextCase {
                        "largest_major", { 18446744073709551615u, 10, 200, {}, {} }, "18446744073709551615.10.200" }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::platform
