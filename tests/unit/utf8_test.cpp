/*
 * Checks that bytes of any kind are turned into well-formed UTF-8, with valid text passed through
 * unchanged. Each case pairs an input with its exact expected output, so both the place and the
 * number of replacement characters count. The cases go from valid text through stray and truncated
 * sequences to forms that UTF-8 forbids, such as overlong ones and surrogates.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kavetta::base {
namespace {

using namespace std::string_view_literals;

// The views point at string literals, which live as long as the program, so nothing is owned here.
// A view also carries its length, which lets the cases hold NUL bytes if the literal has the sv
// suffix; without it the view would end at the first NUL.
struct RepairCase {
    std::string_view name;
    std::string_view bytes;
    std::string_view repaired;
};

// Gives only the name, as the assertion in the test adds the input bytes in escaped form.
void PrintTo(const RepairCase& c, std::ostream* out)
{
    *out << c.name;
}

class Utf8Repair : public testing::TestWithParam<RepairCase> { };

// Each maximal invalid subpart (the longest start of a well-formed sequence, or else a single byte)
// becomes one U+FFFD, as WebKit, the WHATWG decoder and the Unicode standard's recommended practice do.
TEST_P(Utf8Repair, ReplacesEachMaximalInvalidSubpartOnce)
{
    const RepairCase& c = GetParam();
    EXPECT_EQ(make_valid_utf8(c.bytes), c.repaired) << testing::PrintToString(std::string(c.bytes));
}

// Some literals are split after an escape because a hex escape takes in all hex digits that
// follow, so the b after \x80 would become part of it. In the Unicode example, F1 80 80, E1 80 and
// C2 are three cut sequences and give three replacements, and the later 80 BF gives two. After ED
// the second byte may be at most 9F, so in ED A0 80 the lead stands alone and three replacements
// result; E0 needs at least A0, F0 at least 90, and F4 at most 8F.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Repair,
    testing::Values(RepairCase { "empty", "", "" },
                    RepairCase { "valid_text_is_kept", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                                 "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" },
                    RepairCase { "nul_bytes_are_kept", "a\0\0b"sv, "a\0\0b"sv },
                    RepairCase { "highest_code_points_of_each_length", "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
                                 "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF" },
                    RepairCase { "lone_continuation_byte",
                                 "a\x80"
                                 "b",
                                 "a\uFFFDb" },
                    RepairCase { "two_continuation_bytes_give_two", "\x80\xBF", "\uFFFD\uFFFD" },
                    RepairCase { "bytes_that_never_start_a_sequence", "\xC0\xC1\xF5\xFF", "\uFFFD\uFFFD\uFFFD\uFFFD" },
                    RepairCase { "truncated_two_byte_sequence", "\xC3", "\uFFFD" },
                    RepairCase { "truncated_three_byte_sequence_is_one", "\xE2\x82", "\uFFFD" },
                    RepairCase { "truncated_four_byte_sequence_is_one", "\xF0\x9F\x98", "\uFFFD" },
                    RepairCase { "truncated_sequence_before_ascii",
                                 "\xE2\x82"
                                 "A",
                                 "\uFFFDA" },
                    RepairCase { "truncated_sequence_before_a_nul_byte", "\xE2\x82\0x"sv, "\uFFFD\0x"sv },
                    RepairCase { "truncated_sequence_before_a_valid_one", "\xF0\x9F\xC3\xA9", "\uFFFD\xC3\xA9" },
                    RepairCase { "truncated_sequence_before_another_start", "\xE1\x80\xE1\x80", "\uFFFD\uFFFD" },
                    // The example of the Unicode standard's table of maximal subparts.
                    RepairCase { "unicode_standard_example",
                                 "a\xF1\x80\x80\xE1\x80\xC2"
                                 "b\x80"
                                 "c\x80\xBF"
                                 "d",
                                 "a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd" },
                    // A second byte outside the range its lead byte allows ends the subpart at the lead byte.
                    RepairCase { "overlong_two_bytes", "\xC0\xAF", "\uFFFD\uFFFD" },
                    RepairCase { "overlong_three_bytes", "\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD" },
                    RepairCase { "overlong_four_bytes", "\xF0\x80\x80\xAF", "\uFFFD\uFFFD\uFFFD\uFFFD" },
                    RepairCase { "surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD" },
                    RepairCase { "beyond_the_last_code_point", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD" },
                    RepairCase { "lowest_allowed_second_bytes", "\xE0\xA0\x80\xED\x9F\xBF\xF0\x90\x80\x80",
                                 "\xE0\xA0\x80\xED\x9F\xBF\xF0\x90\x80\x80" },
                    RepairCase { "truncated_after_a_restricted_second_byte",
                                 "\xE0\xA0"
                                 "x\xED\x9F"
                                 "x\xF4\x8F\xBF"
                                 "x",
                                 "\uFFFDx\uFFFDx\uFFFDx" }),
    [](const testing::TestParamInfo<RepairCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kavetta::base
