/*
 * Runs window_title over a table of cases: each row becomes one test, which passes the row's
 * moment, title and pending flag with a fixed product name and compares the optional result. The
 * rows are split by moment because the same input can give different results: "Rota" with no page
 * pending is shown on a change, but gives none when the load ends.
 */
#include "policy/window_title.h"

#include "fake/case_name.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace kavetta::policy {
namespace {

using Moment = platform::PageTitle::Moment;

// Which title a window shows after what the web view told of its page's title, for the product name as
// the untitled text.
struct TitleCase {
    const char* name;
    Moment moment;
    const char* page_title;
    // Decides what an empty title means at either moment: with a page pending the shown title
    // stays, without one the product name replaces it.
    bool page_pending;
    // The window's new title, or none for the title it shows to stay.
    std::optional<std::string> shown;

    // GoogleTest finds this friend by argument-dependent lookup and describes the row with it.
    friend void PrintTo(const TitleCase& c, std::ostream* os)
    {
        *os << (c.moment == Moment::Changed ? "changed" : "load ended") << ", title \"" << c.page_title << "\""
            << (c.page_pending ? ", a page pending" : "");
    }
};

class WindowTitle : public testing::TestWithParam<TitleCase> { };

TEST_P(WindowTitle, KeepsTheShownTitleUntilANewPageHasReplacedTheOld)
{
    const auto& c = GetParam();
    EXPECT_EQ(window_title({ .title = c.page_title, .moment = c.moment, .page_pending = c.page_pending }, "Kavetta"),
              c.shown);
}

// Becomes an empty optional in shown, which differs from expecting an empty string.
constexpr auto none = std::nullopt;

INSTANTIATE_TEST_SUITE_P(Changed, WindowTitle,
                         testing::Values(TitleCase { "titled_page", Moment::Changed, "Rota", false, "Rota" },
                                         TitleCase { "untitled_page", Moment::Changed, "", false, "Kavetta" },
                                         TitleCase { "blank_title_is_a_title", Moment::Changed, " ", false, " " },
                                         TitleCase { "cleared_for_a_pending_page", Moment::Changed, "", true, none },
                                         TitleCase { "titled_while_a_page_is_pending", Moment::Changed, "Rota", true,
                                                     "Rota" }),
                         fake::CaseName {});

// Once a load ends, only an empty title with no page pending changes the window.
INSTANTIATE_TEST_SUITE_P(
    LoadEnded, WindowTitle,
    testing::Values(TitleCase { "untitled_page_that_never_told_one", Moment::LoadEnded, "", false, "Kavetta" },
                    TitleCase { "titled_page_already_shown", Moment::LoadEnded, "Rota", false, none },
                    TitleCase { "failed_load_keeps_the_old_title", Moment::LoadEnded, "", true, none },
                    TitleCase { "failed_load_under_a_titled_page", Moment::LoadEnded, "Rota", true, none }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::policy
