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

namespace kavetta {
namespace {

using namespace std::chrono_literals;
using Clock = WebProcessEnds::Clock;

// Each case: when the ends came (seconds from the first) and what the last of them calls for.
struct EndsCase {
    std::string_view name;
    std::vector<int> seconds;
    Recovery main;
    Recovery popup;

    friend void PrintTo(const EndsCase& c, std::ostream* os) { *os << "ends at " << testing::PrintToString(c.seconds); }
};

class WebProcessRecoveryEnds : public testing::TestWithParam<EndsCase> { };

TEST_P(WebProcessRecoveryEnds, ReloadsUntilThreeEndsFallWithinAMinute)
{
    const auto& c = GetParam();
    const Clock::time_point start = Clock::now();
    // The same ends, counted for each kind of window.
    for (auto [kind, expected] : { std::pair { WindowKind::Main, c.main }, std::pair { WindowKind::PopUp, c.popup } }) {
        WebProcessEnds ends;
        Recovery last = Recovery::GiveUp;
        for (int second : c.seconds)
            last = ends.record(kind, start + std::chrono::seconds(second));
        EXPECT_EQ(last, expected) << (kind == WindowKind::Main ? "main" : "pop-up");
    }
}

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

TEST(WebProcessRecovery, EachWindowCountsItsOwnEndsAndShowsItsOwnPageAgain)
{
    fake::FakePlatform platform;
    ASSERT_TRUE(build_window(platform.app, "main", "https://staff.example/", std::nullopt));
    auto opener = std::make_shared<int>();
    ASSERT_TRUE(build_window(
        platform.app, "page-7", "https://staff.example/",
        platform::NewWindowRequest { "about:blank", std::nullopt, fake::fake_web_view_configuration(opener) }));
    auto& main = *platform.shell.find_fake_window("main");
    auto& popup = *platform.shell.find_fake_window("page-7");
    popup.shown_address = fake::with_site_hosts("https://{primary}/popup");

    // The pop-up shares the main window's web process, so one end reaches both; each reloads its own
    // page and nothing else about either window changes.
    for (int end = 0; end < 2; ++end) {
        main.options().on_web_process_ended(main, platform::WebProcessEnd::Unexpected);
        popup.options().on_web_process_ended(popup, platform::WebProcessEnd::Unexpected);
    }
    EXPECT_EQ(main.calls(), (std::vector<std::string> { "reload", "reload" }));
    EXPECT_EQ(popup.calls(), (std::vector<std::string> { "reload", "reload" }));

    // The third end in a minute: the main window goes to the loader with its retry block and makes no
    // attempt of its own; the pop-up is left as it is.
    main.options().on_web_process_ended(main, platform::WebProcessEnd::Unexpected);
    popup.options().on_web_process_ended(popup, platform::WebProcessEnd::Unexpected);
    EXPECT_EQ(main.calls(), (std::vector<std::string> { "reload", "reload", "load" }));
    EXPECT_EQ(main.loaded, (std::vector<std::string> { "app://localhost/index.html#retry" }));
    EXPECT_EQ(popup.calls(), (std::vector<std::string> { "reload", "reload" }));
}

// A page that stops answering: (the window, the page it shows, whether its process is ended). A pop-up
// shares its opener's process, so a page of another origin there would hold the main window's page.
struct UnresponsiveCase {
    const char* name;
    WindowKind window;
    const char* shown;
    bool ended;

    friend void PrintTo(const UnresponsiveCase& c, std::ostream* os)
    {
        *os << (c.window == WindowKind::Main ? "main window, " : "pop-up, ") << c.shown;
    }
};

class WebProcessUnresponsive : public testing::TestWithParam<UnresponsiveCase> { };

TEST_P(WebProcessUnresponsive, EndsTheProcessOnlyForAPageOfAnotherOriginInAPopUp)
{
    const auto& c = GetParam();
    fake::FakePlatform platform;
    if (c.window == WindowKind::Main) {
        ASSERT_TRUE(build_window(platform.app, "main", "https://staff.example/", std::nullopt));
    } else {
        ASSERT_TRUE(
            build_window(platform.app, "page-2", "https://staff.example/",
                         platform::NewWindowRequest { "about:blank", std::nullopt,
                                                      fake::fake_web_view_configuration(std::make_shared<int>()) }));
    }
    auto& window = *platform.shell.windows().front();
    auto& fake = *platform.shell.find_fake_window(window.label());
    fake.shown_address = fake::with_site_hosts(c.shown);
    EXPECT_EQ(fake.options().on_web_process_unresponsive(fake.shown_address), c.ended);

    // Once ended, the window of that page is left for the user to close; any other shows its page again.
    fake.options().on_web_process_ended(fake, platform::WebProcessEnd::ByProgram);
    EXPECT_EQ(fake.calls(), c.ended ? std::vector<std::string> {} : std::vector<std::string> { "reload" });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebProcessUnresponsive,
    testing::Values(
        UnresponsiveCase { "site_page_in_the_main_window", WindowKind::Main, "https://{primary}/", false },
        UnresponsiveCase { "loader_in_the_main_window", WindowKind::Main, "app://localhost/index.html", false },
        UnresponsiveCase { "site_page_in_a_pop_up", WindowKind::PopUp, "https://{alternate}/x", false },
        UnresponsiveCase { "local_page_in_a_pop_up", WindowKind::PopUp, "app://localhost/index.html", false },
        UnresponsiveCase { "page_of_another_origin_in_a_pop_up", WindowKind::PopUp, "https://elsewhere.example/loop",
                           true },
        UnresponsiveCase { "site_host_on_another_port_in_a_pop_up", WindowKind::PopUp, "https://{primary}:8443/",
                           true },
        UnresponsiveCase { "empty_document_in_a_pop_up", WindowKind::PopUp, "about:blank", true }),
    fake::CaseName {});

// An unexpected end under a window showing (the page): what the window does, for the first end and
// for the third within a minute.
struct CrashCase {
    const char* name;
    WindowKind window;
    const char* shown;
    Recovery first;
    Recovery third;

    friend void PrintTo(const CrashCase& c, std::ostream* os)
    {
        *os << (c.window == WindowKind::Main ? "main window, " : "pop-up, ") << c.shown;
    }
};

class WebProcessCrash : public testing::TestWithParam<CrashCase> { };

TEST_P(WebProcessCrash, LeavesAPopUpOfAnotherOriginAndCountsEveryOtherWindowsEnds)
{
    const auto& c = GetParam();
    const Sites& sites = site_addresses();
    const std::string shown = fake::with_site_hosts(c.shown);
    WebProcessEnds ends;
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(recovery_after_crash(sites, c.window, shown, ends, start), c.first);
    EXPECT_EQ(recovery_after_crash(sites, c.window, shown, ends, start + 1s), c.first);
    EXPECT_EQ(recovery_after_crash(sites, c.window, shown, ends, start + 2s), c.third);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebProcessCrash,
    testing::Values(CrashCase { "site_page_in_the_main_window", WindowKind::Main, "https://{primary}/",
                                Recovery::Reload, Recovery::ShowLoaderWithRetry },
                    CrashCase { "loader_in_the_main_window", WindowKind::Main, "app://localhost/index.html",
                                Recovery::Reload, Recovery::ShowLoaderWithRetry },
                    CrashCase { "site_page_in_a_pop_up", WindowKind::PopUp, "https://{alternate}/x", Recovery::Reload,
                                Recovery::GiveUp },
                    CrashCase { "page_of_another_origin_in_a_pop_up", WindowKind::PopUp,
                                "https://elsewhere.example/to-file", Recovery::GiveUp, Recovery::GiveUp },
                    CrashCase { "site_host_on_another_port_in_a_pop_up", WindowKind::PopUp, "https://{primary}:8443/",
                                Recovery::GiveUp, Recovery::GiveUp },
                    CrashCase { "empty_document_in_a_pop_up", WindowKind::PopUp, "about:blank", Recovery::GiveUp,
                                Recovery::GiveUp }),
    fake::CaseName {});

TEST(WebProcessRecovery, AWindowOfItsOwnStartsItsOwnCount)
{
    // Ends of one main window say nothing of a pop-up opened later, whose first end reloads it.
    fake::FakePlatform platform;
    ASSERT_TRUE(build_window(platform.app, "main", "https://staff.example/", std::nullopt));
    auto& main = *platform.shell.find_fake_window("main");
    for (int end = 0; end < 3; ++end)
        main.options().on_web_process_ended(main, platform::WebProcessEnd::Unexpected);
    auto opener = std::make_shared<int>();
    ASSERT_TRUE(build_window(
        platform.app, "page-8", "https://staff.example/",
        platform::NewWindowRequest { "about:blank", std::nullopt, fake::fake_web_view_configuration(opener) }));
    auto& popup = *platform.shell.find_fake_window("page-8");
    popup.shown_address = fake::with_site_hosts("https://{primary}/popup");
    popup.options().on_web_process_ended(popup, platform::WebProcessEnd::Unexpected);
    EXPECT_EQ(popup.calls(), (std::vector<std::string> { "reload" }));
}

} // namespace
} // namespace kavetta
