/*
 * Runs next_zoom_level over a table of cases, one test per row: a starting level and a direction
 * go in, and the level that comes back must match the row's next. The rows cover exact steps,
 * levels slightly off or between steps, and both ends of the range from 0.3 to 3.0.
 */
#include "policy/zoom.h"

#include "fake/case_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace kavetta::policy {
namespace {

struct ZoomStepCase {
    std::string_view name;
    double current;
    ZoomDirection direction;
    // Equals current when the level is already at the end of the range in that direction.
    double next;

    friend void PrintTo(const ZoomStepCase& c, std::ostream* os)
    {
        *os << (c.direction == ZoomDirection::In ? "in" : "out") << " from " << c.current;
    }
};

class ZoomStep : public testing::TestWithParam<ZoomStepCase> { };

TEST_P(ZoomStep, GoesToTheNextBrowserLevel)
{
    // The comparison allows only a few units in the last place, so the result must be the step
    // itself: 1.1000001 going in has to give 1.2, not 1.2000001.
    EXPECT_DOUBLE_EQ(next_zoom_level(GetParam().current, GetParam().direction), GetParam().next);
}

// The first step above 1.0999999 is 1.1, which would hardly change the zoom, so that row expects
// 1.2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomStep,
    testing::Values(ZoomStepCase { "in_from_actual_size", 1.0, ZoomDirection::In, 1.1 },
                    ZoomStepCase { "out_from_actual_size", 1.0, ZoomDirection::Out, 0.9 },
                    // A level read back with a rounding error is still its step.
                    ZoomStepCase { "in_from_a_step_read_back_high", 1.1000001, ZoomDirection::In, 1.2 },
                    ZoomStepCase { "in_from_a_step_read_back_low", 1.0999999, ZoomDirection::In, 1.2 },
                    ZoomStepCase { "out_from_a_step_read_back_low", 0.8999999, ZoomDirection::Out, 0.8 },
                    // A page's own level between two steps goes to the nearer step in that direction.
                    ZoomStepCase { "in_between_steps", 1.25, ZoomDirection::In, 1.33 },
                    ZoomStepCase { "out_between_steps", 1.25, ZoomDirection::Out, 1.2 },
                    ZoomStepCase { "in_at_the_largest", 3.0, ZoomDirection::In, 3.0 },
                    ZoomStepCase { "out_at_the_smallest", 0.3, ZoomDirection::Out, 0.3 },
                    ZoomStepCase { "in_from_below_the_range", 0.1, ZoomDirection::In, 0.3 },
                    ZoomStepCase { "out_from_above_the_range", 5.0, ZoomDirection::Out, 3.0 },
                    ZoomStepCase { "out_from_just_above_the_smallest", 0.4, ZoomDirection::Out, 0.3 }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::policy
