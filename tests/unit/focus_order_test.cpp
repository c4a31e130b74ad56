/*
 * Checks next_focus_region, which picks the region to take the focus from the current region, the
 * list of regions shown and a direction. The page is part of the round without being listed, so
 * the full round is Page, Notice, FindBar, Downloads and Page again. Each row is a single step of
 * that round, compared with the region expected next.
 */
#include "policy/focus_order.h"

#include "fake/case_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>
#include <vector>

namespace kavetta::policy {
namespace {

using platform::FocusDirection;
using platform::FocusRegion;

struct FocusOrderCase {
    std::string_view name;
    FocusRegion current;
    // Holds the regions besides the page, in the window's order in every row. An empty list is
    // valid and leaves the page as the only place to go.
    std::vector<FocusRegion> shown;
    FocusDirection direction;
    FocusRegion next;

    friend void PrintTo(const FocusOrderCase& c, std::ostream* os)
    {
        *os << "from region " << static_cast<int>(c.current) << " with " << c.shown.size() << " regions shown, "
            << (c.direction == FocusDirection::Forward ? "F6" : "Shift+F6");
    }
};

// Adds no state of its own and only ties the case type to the suite. Its name has to match the one
// given to TEST_P and to the instantiation below.
class FocusOrder : public testing::TestWithParam<FocusOrderCase> { };

TEST_P(FocusOrder, GoesRoundTheShownRegionsInTheWindowsOrder)
{
    // A reference is enough, as GoogleTest keeps the parameter alive while the test runs.
    const auto& test = GetParam();
    EXPECT_EQ(next_focus_region(test.current, test.shown, test.direction), test.next);
}

// With these three shown, going forward from the page takes four steps to come back to it.
const std::vector<FocusRegion> all { FocusRegion::Notice, FocusRegion::FindBar, FocusRegion::Downloads };
constexpr auto forward = FocusDirection::Forward;
constexpr auto backward = FocusDirection::Backward;

// A missing region must not stop the round. With only Notice and FindBar shown, forward from
// FindBar passes the absent Downloads and ends at Page, and backward from Page crosses the same
// gap to FindBar. When FindBar has the focus but only Downloads is shown, the step is taken as if
// from Page and gives Downloads.
INSTANTIATE_TEST_SUITE_P(
    Cases, FocusOrder,
    testing::Values(
        FocusOrderCase { "page_to_notice", FocusRegion::Page, all, forward, FocusRegion::Notice },
        FocusOrderCase { "notice_to_find_bar", FocusRegion::Notice, all, forward, FocusRegion::FindBar },
        FocusOrderCase { "find_bar_to_downloads", FocusRegion::FindBar, all, forward, FocusRegion::Downloads },
        FocusOrderCase { "downloads_round_to_page", FocusRegion::Downloads, all, forward, FocusRegion::Page },
        FocusOrderCase { "page_back_to_downloads", FocusRegion::Page, all, backward, FocusRegion::Downloads },
        FocusOrderCase { "notice_back_to_page", FocusRegion::Notice, all, backward, FocusRegion::Page },
        // Regions the window does not show are passed over.
        FocusOrderCase {
            "page_past_missing_notice", FocusRegion::Page, { FocusRegion::FindBar }, forward, FocusRegion::FindBar },
        FocusOrderCase { "find_bar_round_past_missing_rows",
                         FocusRegion::FindBar,
                         { FocusRegion::Notice, FocusRegion::FindBar },
                         forward,
                         FocusRegion::Page },
        FocusOrderCase { "page_back_past_missing_rows",
                         FocusRegion::Page,
                         { FocusRegion::Notice, FocusRegion::FindBar },
                         backward,
                         FocusRegion::FindBar },
        // With nothing but the page, F6 leaves the focus on the page.
        FocusOrderCase { "page_alone", FocusRegion::Page, {}, forward, FocusRegion::Page },
        FocusOrderCase { "page_alone_backward", FocusRegion::Page, {}, backward, FocusRegion::Page },
        // The focus in a region that has just gone (the bar closed under it) moves on from the page.
        FocusOrderCase {
            "from_a_region_gone", FocusRegion::FindBar, { FocusRegion::Downloads }, forward, FocusRegion::Downloads }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::policy
