/*
 * Checks what a window does when the web process behind its page ends, and what it asks when that
 * process stops answering. The parameterised suites walk tables of cases: some call the policy's
 * counter and functions directly with times the test makes up, and one builds a window for each
 * case. The plain tests build windows on a fake platform, send the end through the window's own
 * events and compare the calls the fake recorded. Both routes rest on the same rule: ends are
 * counted for a single window, and the third within a minute changes the answer. The page shown
 * and the page that opened it decide whether a pop-up is recovered.
 */
#include "policy/web_process_recovery.h"

#include "app/site.h"
#include "app/window_builder.h"
#include "fake/case_name.h"
#include "fake/fake_platform.h"
#include "fake/site_hosts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

namespace kavetta::policy {
namespace {

using namespace std::chrono_literals;
using Clock = WebProcessEnds::Clock;

// Each case: when the ends came (seconds from the first) and what the last of them calls for.
struct EndsCase {
    // Handed to googletest through the name generator, which needs a name that is unique in its
    // suite and free of spaces and punctuation.
    std::string_view name;
    // In rising order, repeats allowed, and starting at 0. An empty list would record nothing and
    // leave the test with the answer it started from.
    std::vector<int> seconds;
    // The two kinds part only where the limit is reached: the main window then has a loader to
    // fall back on, a pop-up has nothing. Below the limit both reload.
    Recovery main;
    Recovery popup;

    // googletest finds this by argument-dependent lookup and prints the times in a failure message
    // instead of the raw bytes of the struct.
    friend void PrintTo(const EndsCase& c, std::ostream* os) { *os << "ends at " << testing::PrintToString(c.seconds); }
};

class WebProcessRecoveryEnds : public testing::TestWithParam<EndsCase> { };

// Feeds the counter every end of the case in order and judges only the answer to the last, so a
// case with four ends says nothing of what the first three called for.
TEST_P(WebProcessRecoveryEnds, ReloadsUntilThreeEndsFallWithinAMinute)
{
    const auto& c = GetParam();
    // The clock is read once and later times are computed from it, so cases that span hours run at
    // once and never depend on how fast the test is.
    const Clock::time_point start = Clock::now();
    // The same ends, counted for each kind of window.
    for (auto [kind, expected] : { std::pair { WindowKind::Main, c.main }, std::pair { WindowKind::PopUp, c.popup } }) {
        // A new counter for each kind. With a shared one, the ends { 0, 0 } of the main window
        // would make the pop-up's own two the third and fourth, and its expected reload would
        // fail.
        WebProcessEnds ends;
        // Starts from an answer other than Reload, so that a case expecting a reload cannot pass
        // without record having been called.
        Recovery last = Recovery::GiveUp;
        for (int second : c.seconds)
            last = ends.record(kind, start + std::chrono::seconds(second));
        // Both kinds are checked by this one line, so the message has to say which of them failed.
        EXPECT_EQ(last, expected) << (kind == WindowKind::Main ? "main" : "pop-up");
    }
}

// An end counts while it is less than 60 seconds older than the latest. In { 0, 10, 59 } the first
// is 59 seconds old and makes three; in { 0, 10, 60 } it is exactly 60 old and drops out, leaving
// two. In { 0, 50, 70, 100 } the ends at 50, 70 and 100 make three although the first is long
// gone. In { 0, 1, 2, 62 } even the end at 2 has dropped out, so the window reloads again.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebProcessRecoveryEnds,
    testing::Values(
        EndsCase { "a_first_end", { 0 }, Recovery::Reload, Recovery::Reload },
        EndsCase { "a_second_end_at_once", { 0, 0 }, Recovery::Reload, Recovery::Reload },
        EndsCase { "a_third_end_within_the_minute", { 0, 10, 59 }, Recovery::ShowLoaderWithRetry, Recovery::GiveUp },
        EndsCase {
            "a_third_end_just_as_the_first_leaves_the_minute", { 0, 10, 60 }, Recovery::Reload, Recovery::Reload },
        EndsCase { "three_ends_spread_over_hours", { 0, 3600, 7200 }, Recovery::Reload, Recovery::Reload },
        EndsCase { "a_fourth_end_after_giving_up_stays_given_up",
                   { 0, 1, 2, 3 },
                   Recovery::ShowLoaderWithRetry,
                   Recovery::GiveUp },
        EndsCase { "the_minute_is_counted_back_from_the_latest_end",
                   { 0, 50, 70, 100 },
                   Recovery::ShowLoaderWithRetry,
                   Recovery::GiveUp },
        EndsCase {
            "quiet_for_a_minute_after_giving_up_reloads_again", { 0, 1, 2, 62 }, Recovery::Reload, Recovery::Reload }),
    fake::CaseName {});

// Runs the rule through whole windows: both get the same three ends, and the different outcomes
// must come from each window's kind and its own count.
TEST(WebProcessRecovery, EachWindowCountsItsOwnEndsAndShowsItsOwnPageAgain)
{
    fake::FakePlatform platform;
    ASSERT_TRUE(app::build_window(platform.app, "main", "https://staff.example/", std::nullopt));
    // Stands for the opener's web view; the test needs an object to share and never reads the
    // number.
    auto opener = std::make_shared<int>();
    // Built with a request for a new window, where the main window is built with none. The asserts
    // come before the lookups below, whose results are dereferenced unchecked.
    ASSERT_TRUE(app::build_window(
        platform.app, "page-7", "https://staff.example/",
        platform::NewWindowRequest { "about:blank", std::nullopt, fake::fake_web_view_configuration(opener) }));
    auto& main = *platform.shell.find_fake_window("main");
    auto& popup = *platform.shell.find_fake_window("page-7");
    // The page shown is set by hand because it decides the recovery: a pop-up showing a page of
    // another origin would be left alone at its first end.
    popup.shown_address = fake::with_site_hosts("https://{primary}/popup");

    // The pop-up shares the main window's web process, so one end reaches both; each reloads its own
    // page and nothing else about either window changes.
    for (int end = 0; end < 2; ++end) {
        main.events()->web_process_ended(platform::WebProcessEnd::Unexpected);
        popup.events()->web_process_ended(platform::WebProcessEnd::Unexpected);
    }
    EXPECT_EQ(main.calls(), (std::vector<std::string> { "reload", "reload" }));
    EXPECT_EQ(popup.calls(), (std::vector<std::string> { "reload", "reload" }));

    // The third end in a minute: the main window goes to the loader with its retry block and makes no
    // attempt of its own; the pop-up is left as it is.
    main.events()->web_process_ended(platform::WebProcessEnd::Unexpected);
    popup.events()->web_process_ended(platform::WebProcessEnd::Unexpected);
    // The third entry is a load and not a reload, so the page that kept ending its process is not
    // tried again.
    EXPECT_EQ(main.calls(), (std::vector<std::string> { "reload", "reload", "load" }));
    EXPECT_EQ(main.loaded, (std::vector<std::string> { "app://localhost/index.html#retry" }));
    // Still the two entries from before: the pop-up's third end added no call.
    EXPECT_EQ(popup.calls(), (std::vector<std::string> { "reload", "reload" }));
}

// A page whose process the user has had the program end: (the window, the page it shows, the page that
// opened it), the host its window names it by, and whether the window shows its page again. A pop-up
// shares its opener's process, so a page of another origin there could hold the main window's page.
struct EndedCase {
    const char* name;
    WindowKind window;
    const char* shown;
    // Empty for a main window, which has no opener, and for a pop-up whose opener is not known.
    const char* opener;
    // Empty for the program's own local page, whatever opened it, and for an empty page with no
    // known opener. An empty or inline page with a known opener goes by the opener's host.
    std::optional<std::string> host;
    bool reloads;

    friend void PrintTo(const EndedCase& c, std::ostream* os)
    {
        *os << (c.window == WindowKind::Main ? "main window, " : "pop-up, ") << c.shown << " opened by " << c.opener;
    }
};

class WebProcessEndedByTheUser : public testing::TestWithParam<EndedCase> { };

// Asks for the host while the page is still there, then sends a single end, so the limit on
// repeated ends plays no part in the outcome.
TEST_P(WebProcessEndedByTheUser, NamesThePageByItsHostAndShowsItAgainUnlessItIsAnotherOriginsPopUp)
{
    const auto& c = GetParam();
    fake::FakePlatform platform;
    if (c.window == WindowKind::Main) {
        ASSERT_TRUE(app::build_window(platform.app, "main", "https://staff.example/", std::nullopt));
    } else {
        platform::NewWindowRequest request { "about:blank", std::nullopt,
                                             fake::fake_web_view_configuration(std::make_shared<int>()) };
        // An about: page has no origin in its own address, so the opener's address is what ties it
        // to the site or to somebody else.
        request.opener_address = fake::with_site_hosts(c.opener);
        ASSERT_TRUE(app::build_window(platform.app, "page-2", "https://staff.example/", std::move(request)));
    }
    // Each case has a platform of its own with one window in it, so the first is the one just
    // built, whichever label it was given.
    auto& window = *platform.shell.windows().front();
    auto& fake = *platform.shell.find_fake_window(window.label());
    // Each case builds its window with the same start address; the page under test is put in its
    // place here.
    fake.shown_address = fake::with_site_hosts(c.shown);
    auto host = fake.events()->page_host();
    EXPECT_EQ(host, c.host ? std::optional(fake::with_site_hosts(*c.host)) : std::nullopt);

    fake.events()->web_process_ended(platform::WebProcessEnd::ByProgram);
    EXPECT_EQ(fake.calls(), c.reloads ? std::vector<std::string> { "reload" } : std::vector<std::string> {});
}

// Host and origin are judged apart. The site's host on port 8443 is still named by that host, yet
// it is another origin and is not shown again. An empty pop-up follows its opener: reloaded when
// the site opened it, left when elsewhere.example did, and left when the opener is unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebProcessEndedByTheUser,
    testing::Values(
        EndedCase { "site_page_in_the_main_window", WindowKind::Main, "https://{primary}/", "", "{primary}", true },
        EndedCase { "loader_in_the_main_window", WindowKind::Main, "app://localhost/index.html", "", std::nullopt,
                    true },
        EndedCase { "site_page_in_a_pop_up", WindowKind::PopUp, "https://{alternate}/x", "https://{primary}/",
                    "{alternate}", true },
        EndedCase { "local_page_in_a_pop_up", WindowKind::PopUp, "app://localhost/index.html", "https://{primary}/",
                    std::nullopt, true },
        EndedCase { "the_sites_own_empty_pop_up", WindowKind::PopUp, "about:blank", "https://{primary}/report",
                    "{primary}", true },
        EndedCase { "the_sites_own_inline_document_pop_up", WindowKind::PopUp, "about:srcdoc", "https://{primary}/",
                    "{primary}", true },
        EndedCase { "page_of_another_origin_in_a_pop_up", WindowKind::PopUp, "https://elsewhere.example/loop",
                    "https://{primary}/", "elsewhere.example", false },
        EndedCase { "site_host_on_another_port_in_a_pop_up", WindowKind::PopUp, "https://{primary}:8443/",
                    "https://{primary}/", "{primary}", false },
        EndedCase { "empty_pop_up_of_another_origins_page", WindowKind::PopUp, "about:blank",
                    "https://elsewhere.example/", "elsewhere.example", false },
        EndedCase { "empty_pop_up_of_no_known_page", WindowKind::PopUp, "about:blank", "", std::nullopt, false }),
    fake::CaseName {});

// What the windows of a process that does not answer ask, by the hosts of its pages.
struct QuestionCase {
    const char* name;
    // One entry for each window, in window order, so the same host may come more than once.
    std::vector<std::string> hosts;
    const char* message;

    friend void PrintTo(const QuestionCase& c, std::ostream* os) { *os << testing::PrintToString(c.hosts); }
};

class WebProcessQuestion : public testing::TestWithParam<QuestionCase> { };

TEST_P(WebProcessQuestion, NamesEveryHostOnceAndOffersToWaitFirst)
{
    const auto& c = GetParam();
    // The program's name is used in the message only when there is no host to name.
    auto question = unresponsive_question(c.hosts, "Kavetta");
    EXPECT_EQ(question.message, c.message);
    EXPECT_EQ(question.wait_label, "Wait");
    EXPECT_EQ(question.end_label, "End");
    // Compared with the policy's own constant, so the length of the wait can change without this
    // test.
    EXPECT_EQ(question.ask_again_after, unresponsive_ask_again_after);
}

// Repeats are dropped before the sentence is built, and a host keeps its first place: staff,
// other, staff, third becomes "staff, other and third are". The verb follows the number left, so
// one host in two windows still reads "is".
INSTANTIATE_TEST_SUITE_P(
    Cases, WebProcessQuestion,
    testing::Values(QuestionCase { "one_host", { "staff.example" }, "staff.example is not responding." },
                    QuestionCase { "the_same_host_in_two_windows",
                                   { "staff.example", "staff.example" },
                                   "staff.example is not responding." },
                    QuestionCase { "two_hosts",
                                   { "staff.example", "other.example" },
                                   "staff.example and other.example are not responding." },
                    QuestionCase { "three_hosts_in_the_order_of_their_windows",
                                   { "staff.example", "other.example", "staff.example", "third.example" },
                                   "staff.example, other.example and third.example are not responding." },
                    QuestionCase { "no_host_names_the_program", {}, "Kavetta is not responding." }),
    fake::CaseName {});

// An unexpected end under a window showing (the page): what the window does, for the first end and
// for the third within a minute.
struct CrashCase {
    const char* name;
    WindowKind window;
    const char* shown;
    const char* opener;
    // Expected of the second end as well, since two ends are below the limit.
    Recovery first;
    Recovery third;

    friend void PrintTo(const CrashCase& c, std::ostream* os)
    {
        *os << (c.window == WindowKind::Main ? "main window, " : "pop-up, ") << c.shown;
    }
};

class WebProcessCrash : public testing::TestWithParam<CrashCase> { };

// Calls the policy without any window. A page of another origin in a pop-up is given up at its
// first end; the rest reload twice and then fall to what their kind of window does at the limit.
TEST_P(WebProcessCrash, LeavesAPopUpOfAnotherOriginAndCountsEveryOtherWindowsEnds)
{
    const auto& c = GetParam();
    const Sites& sites = app::site_addresses();
    const ShownPage shown { .address = fake::with_site_hosts(c.shown),
                            .opener_address = fake::with_site_hosts(c.opener) };
    // One counter for the three calls, because the function adds each end to it; a new one each
    // time would make every end a first.
    WebProcessEnds ends;
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(recovery_after_crash(sites, c.window, shown, ends, start), c.first);
    EXPECT_EQ(recovery_after_crash(sites, c.window, shown, ends, start + 1s), c.first);
    // Two seconds after the first end, so all three lie well within the minute.
    EXPECT_EQ(recovery_after_crash(sites, c.window, shown, ends, start + 2s), c.third);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebProcessCrash,
    testing::Values(CrashCase { "site_page_in_the_main_window", WindowKind::Main, "https://{primary}/", "",
                                Recovery::Reload, Recovery::ShowLoaderWithRetry },
                    CrashCase { "loader_in_the_main_window", WindowKind::Main, "app://localhost/index.html", "",
                                Recovery::Reload, Recovery::ShowLoaderWithRetry },
                    CrashCase { "site_page_in_a_pop_up", WindowKind::PopUp, "https://{alternate}/x",
                                "https://{primary}/", Recovery::Reload, Recovery::GiveUp },
                    CrashCase { "page_of_another_origin_in_a_pop_up", WindowKind::PopUp,
                                "https://elsewhere.example/to-file", "https://{primary}/", Recovery::GiveUp,
                                Recovery::GiveUp },
                    CrashCase { "site_host_on_another_port_in_a_pop_up", WindowKind::PopUp, "https://{primary}:8443/",
                                "https://{primary}/", Recovery::GiveUp, Recovery::GiveUp },
                    CrashCase { "empty_pop_up_of_another_origins_page", WindowKind::PopUp, "about:blank",
                                "https://elsewhere.example/", Recovery::GiveUp, Recovery::GiveUp },
                    CrashCase { "the_sites_own_empty_pop_up", WindowKind::PopUp, "about:blank", "https://{primary}/",
                                Recovery::Reload, Recovery::GiveUp },
                    CrashCase { "the_sites_own_inline_document_pop_up", WindowKind::PopUp, "about:srcdoc",
                                "https://{primary}/", Recovery::Reload, Recovery::GiveUp }),
    fake::CaseName {});

// The count belongs to a window and not to the program or to the shared process.
TEST(WebProcessRecovery, AWindowOfItsOwnStartsItsOwnCount)
{
    // Ends of one main window say nothing of a pop-up opened later, whose first end reloads it.
    fake::FakePlatform platform;
    ASSERT_TRUE(app::build_window(platform.app, "main", "https://staff.example/", std::nullopt));
    auto& main = *platform.shell.find_fake_window("main");
    // Enough ends to bring the main window to its limit; a shared count would make the pop-up's
    // first end the fourth.
    for (int end = 0; end < 3; ++end)
        main.events()->web_process_ended(platform::WebProcessEnd::Unexpected);
    auto opener = std::make_shared<int>();
    ASSERT_TRUE(app::build_window(
        platform.app, "page-8", "https://staff.example/",
        platform::NewWindowRequest { "about:blank", std::nullopt, fake::fake_web_view_configuration(opener) }));
    auto& popup = *platform.shell.find_fake_window("page-8");
    popup.shown_address = fake::with_site_hosts("https://{primary}/popup");
    popup.events()->web_process_ended(platform::WebProcessEnd::Unexpected);
    EXPECT_EQ(popup.calls(), (std::vector<std::string> { "reload" }));
}

} // namespace
} // namespace kavetta::policy
