/*
 * Checks find_status, which turns a search step, the number of the current match and an optional
 * match count into the number to show and the text beside it. A table of cases feeds one
 * parameterized test body, and each row holds the inputs together with both expected results.
 * Matches are numbered from 1, and 0 is expected when there is none to show.
 */
#include "menu/find_status.h"

#include "fake/case_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace kavetta::menu {
namespace {

using platform::FindStep;

struct FindStatusCase {
    std::string_view name;
    FindStep step;
    unsigned current;
    // Without a value there is no search, which is not the same as a count of 0: the first expects
    // an empty text, the second "No matches".
    std::optional<unsigned> count;
    unsigned shown;
    std::string text;

    friend void PrintTo(const FindStatusCase& c, std::ostream* os)
    {
        // Indexed by the step's numeric value, so the texts must keep the order of the
        // enumerators. A step added to FindStep needs its text here too, or printing its case
        // would read past the end.
        static constexpr std::string_view steps[] { "start", "next", "previous" };
        *os << steps[static_cast<int>(c.step)] << " from match " << c.current << " of "
            << (c.count ? std::to_string(*c.count) : "no search");
    }
};

class FindStatusAfterStep : public testing::TestWithParam<FindStatusCase> { };

TEST_P(FindStatusAfterStep, CountsTheMatchShownAndWraps)
{
    auto status = find_status(GetParam().step, GetParam().current, GetParam().count);
    EXPECT_EQ(status.current, GetParam().shown);
    EXPECT_EQ(status.text, GetParam().text);
}

// Wrapping goes by the count passed in, even when current lies beyond it: from 7 with 3 matches,
// Next gives 1 and Previous gives 3, not 6. Start gives 1 whatever current was, as from 4 in the
// first row.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindStatusAfterStep,
    testing::Values(FindStatusCase { "new_text", FindStep::Start, 4, 5u, 1, "1 of 5" },
                    FindStatusCase { "next", FindStep::Next, 1, 5u, 2, "2 of 5" },
                    FindStatusCase { "next_wraps_to_the_first", FindStep::Next, 5, 5u, 1, "1 of 5" },
                    FindStatusCase { "previous", FindStep::Previous, 3, 5u, 2, "2 of 5" },
                    FindStatusCase { "previous_wraps_to_the_last", FindStep::Previous, 1, 5u, 5, "5 of 5" },
                    FindStatusCase { "one_match_stays", FindStep::Next, 1, 1u, 1, "1 of 1" },
                    // The page lost matches since the last step.
                    FindStatusCase { "next_past_a_shrunk_count", FindStep::Next, 7, 3u, 1, "1 of 3" },
                    FindStatusCase { "previous_past_a_shrunk_count", FindStep::Previous, 7, 3u, 3, "3 of 3" },
                    FindStatusCase { "no_match", FindStep::Start, 0, 0u, 0, "No matches" },
                    FindStatusCase { "next_without_a_match", FindStep::Next, 0, 0u, 0, "No matches" },
                    FindStatusCase { "empty_text", FindStep::Start, 3, std::nullopt, 0, "" }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::menu
