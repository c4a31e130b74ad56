/*
 * Checks two rules for full-screen windows: which notice a page gets when it takes the screen, and
 * when the bar at the top shows. The notice cases play a series of pages against one
 * FullScreenNotices object, whose memory of earlier pages decides whether a notice comes again.
 * Hosts are written as placeholders and filled in by with_site_hosts, in the addresses and in the
 * expected messages alike. The bar cases are single calls of shows_leave_bar, with the bar's
 * present state as an input.
 */
#include "policy/full_screen.h"

#include "fake/case_name.h"
#include "fake/fake_platform.h"
#include "fake/site_hosts.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kavetta::policy {
namespace {

// One page taking the screen in a window, and the notice it gets: the message with "{host}" for the
// host, or nullptr for none.
struct Entry {
    const char* address;
    // Empty when no opener is known. It counts for pages without a host of their own, such as
    // about:blank, which are named by the opener's host, or as "A page" if there is none. A page
    // with a host is named by that host: other.example opened from {primary} is still announced as
    // other.example.
    const char* opener;
    const char* notice;
};

// The pages that take the screen in one window, in turn.
struct FullScreenCase {
    const char* name;
    // The order matters, as an entry's notice can depend on the entries before it.
    std::vector<Entry> entries;

    friend void PrintTo(const FullScreenCase& c, std::ostream* os)
    {
        // Addresses are printed as the table has them, with the placeholders not filled in.
        for (const auto& entry : c.entries)
            *os << entry.address << " (opened by " << entry.opener << ") ";
    }
};

class FullScreenNotice : public testing::TestWithParam<FullScreenCase> { };

TEST_P(FullScreenNotice, NamesTheHostShownFullScreenOnceForTheSitesPagesAndEachTimeForOthers)
{
    fake::FakePlatform platform;
    // Made once for each case and outside the loop, so that what it remembers carries over from
    // one entry to the next. Inside the loop every entry would be the first, and the rows that
    // expect no notice the second time would fail.
    FullScreenNotices notices;
    for (const auto& entry : GetParam().entries) {
        auto notice = notices.on_enter(
            platform.app.sites,
            { .address = fake::with_site_hosts(entry.address), .opener_address = fake::with_site_hosts(entry.opener) },
            "Kavetta");
        // The message is streamed only when the expectation fails, which is when a notice exists,
        // so reading notice->message here never touches an empty optional. The loop then goes on,
        // since later entries may still expect a notice.
        if (!entry.notice) {
            EXPECT_FALSE(notice) << entry.address << ": " << notice->message;
            continue;
        }
        // An ASSERT, because the lines below read through notice. It ends the whole case, later
        // entries included.
        ASSERT_TRUE(notice) << entry.address;
        EXPECT_EQ(notice->message, fake::with_site_hosts(entry.notice));
        EXPECT_EQ(notice->shown_for, full_screen_notice_time);
    }
}

constexpr const char* primary_notice = "{primary} is shown full screen. Press Escape to leave full screen.";
constexpr const char* other_notice = "other.example is shown full screen. Press Escape to leave full screen.";

// One notice covers both of the site's hosts: after {primary} has been told, {alternate} gets
// none. A page of another origin in between doesn't reset this, so the return to {primary} stays
// silent. An empty pop-up opened by the site counts as the site, and its notice also covers the
// about:srcdoc page that follows. The host must match as a whole: {primary}.evil.example begins
// with the site's host but is named each time. The program's own page is told once, under the name
// passed to on_enter.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullScreenNotice,
    testing::Values(
        FullScreenCase { "the_sites_page_is_named_the_first_time_only",
                         { { "https://{primary}/video", "", primary_notice },
                           { "https://{primary}/video", "", nullptr },
                           { "https://{alternate}/video", "", nullptr } } },
        FullScreenCase { "the_alternate_sites_page_is_named_by_its_own_host",
                         { { "https://{alternate}/", "",
                             "{alternate} is shown full screen. Press Escape to leave full screen." } } },
        FullScreenCase { "a_page_of_another_origin_is_named_every_time",
                         { { "https://other.example/deck", "https://{primary}/", other_notice },
                           { "https://other.example/deck", "https://{primary}/", other_notice },
                           { "https://other.example/deck", "https://{primary}/", other_notice } } },
        FullScreenCase { "another_origin_after_the_site_was_told_is_still_named",
                         { { "https://{primary}/", "", primary_notice },
                           { "https://other.example/", "", other_notice },
                           { "https://{primary}/", "", nullptr } } },
        FullScreenCase { "a_look_alike_host_is_another_origin",
                         { { "https://{primary}.evil.example/", "",
                             "{primary}.evil.example is shown full screen. Press Escape to leave full screen." },
                           { "https://{primary}.evil.example/", "",
                             "{primary}.evil.example is shown full screen. Press Escape to leave full screen." } } },
        FullScreenCase { "the_sites_empty_pop_up_is_the_sites",
                         { { "about:blank", "https://{primary}/", primary_notice },
                           { "about:srcdoc", "https://{primary}/", nullptr } } },
        FullScreenCase { "an_empty_pop_up_of_another_origin_is_named_by_its_opener_every_time",
                         { { "about:blank", "https://other.example/", other_notice },
                           { "about:blank", "https://other.example/", other_notice } } },
        FullScreenCase { "an_empty_page_nobody_is_known_to_have_opened_is_told_without_a_host",
                         { { "about:blank", "", "A page is shown full screen. Press Escape to leave full screen." },
                           { "about:blank", "", "A page is shown full screen. Press Escape to leave full screen." } } },
        FullScreenCase {
            "the_programs_own_page_is_named_by_the_product",
            { { "app://localhost/index.html", "", "Kavetta is shown full screen. Press Escape to leave full screen." },
              { "app://localhost/index.html", "", nullptr } } }),
    fake::CaseName {});

// The bar at the top of a full-screen window, 40 logical pixels high.
struct LeaveBarCase {
    const char* name;
    // Measured down from the top edge of the window, where 0 is the edge itself. Fractions are
    // possible, as in 39.5.
    double pointer_y;
    // The bar's state before the call, while shows is the state expected from it.
    bool shown;
    bool shows;

    friend void PrintTo(const LeaveBarCase& c, std::ostream* os)
    {
        *os << "pointer at " << c.pointer_y << " with the bar " << (c.shown ? "shown" : "hidden");
    }
};

class LeaveBar : public testing::TestWithParam<LeaveBarCase> { };

// The result depends on the bar's present state as well as the pointer. A hidden bar comes at 0
// and at 1 but not at 20, while a bar already shown stays at 20. The height is an exclusive limit:
// with 40, the bar stays at 39.5 and goes at 40.
TEST_P(LeaveBar, ComesAtTheTopEdgeAndStaysWhileThePointerIsOverIt)
{
    EXPECT_EQ(shows_leave_bar(GetParam().pointer_y, GetParam().shown, 40), GetParam().shows);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeaveBar,
                         testing::Values(LeaveBarCase { "at_the_edge", 0, false, true },
                                         LeaveBarCase { "a_pixel_below_the_edge", 1, false, true },
                                         // Over the page's top, where the bar would be, the page keeps the
                                         // pointer until it has touched the edge.
                                         LeaveBarCase { "near_the_edge_with_the_bar_hidden", 20, false, false },
                                         LeaveBarCase { "over_the_bar", 20, true, true },
                                         LeaveBarCase { "on_the_bars_last_row", 39.5, true, true },
                                         LeaveBarCase { "just_below_the_bar", 40, true, false },
                                         LeaveBarCase { "far_below", 500, true, false },
                                         LeaveBarCase { "back_at_the_edge", 0, true, true }),
                         fake::CaseName {});

} // namespace
} // namespace kavetta::policy
