#include "policy/web_process_recovery.h"

#include "app/window_builder.h"
#include "fake/fake_platform.h"

#include <gtest/gtest.h>

namespace kavetta {
namespace {

using namespace std::chrono_literals;
using Clock = WebProcessEnds::Clock;

TEST(WebProcessRecovery, ReloadsUntilThreeEndsFallWithinAMinute)
{
    // Each case: when the ends came (seconds from the first) and what the last of them calls for.
    struct Case {
        const char* name;
        std::vector<int> seconds;
        Recovery main;
        Recovery popup;
    };
    const Case cases[] = {
        { "a first end", { 0 }, Recovery::Reload, Recovery::Reload },
        { "a second end at once", { 0, 0 }, Recovery::Reload, Recovery::Reload },
        { "a third end within the minute", { 0, 10, 59 }, Recovery::ShowLoaderWithRetry, Recovery::GiveUp },
        { "a third end just as the first leaves the minute", { 0, 10, 60 }, Recovery::Reload, Recovery::Reload },
        { "three ends spread over hours", { 0, 3600, 7200 }, Recovery::Reload, Recovery::Reload },
        { "a fourth end after giving up stays given up",
          { 0, 1, 2, 3 },
          Recovery::ShowLoaderWithRetry,
          Recovery::GiveUp },
        { "the minute is counted back from the latest end",
          { 0, 50, 70, 100 },
          Recovery::ShowLoaderWithRetry,
          Recovery::GiveUp },
        { "quiet for a minute after giving up reloads again", { 0, 1, 2, 62 }, Recovery::Reload, Recovery::Reload },
    };
    const Clock::time_point start = Clock::now();
    for (const auto& c : cases) {
        for (auto [kind, expected] :
             { std::pair { WindowKind::Main, c.main }, std::pair { WindowKind::PopUp, c.popup } }) {
            WebProcessEnds ends;
            Recovery last = Recovery::GiveUp;
            for (int second : c.seconds)
                last = ends.record(kind, start + std::chrono::seconds(second));
            EXPECT_EQ(last, expected) << c.name << (kind == WindowKind::Main ? " (main)" : " (pop-up)");
        }
    }
}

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

    // The pop-up shares the main window's web process, so one end reaches both; each reloads its own
    // page and nothing else about either window changes.
    for (int end = 0; end < 2; ++end) {
        main.options().on_web_process_ended(main);
        popup.options().on_web_process_ended(popup);
    }
    EXPECT_EQ(main.calls(), (std::vector<std::string> { "reload", "reload" }));
    EXPECT_EQ(popup.calls(), (std::vector<std::string> { "reload", "reload" }));

    // The third end in a minute: the main window goes to the loader with its retry block and makes no
    // attempt of its own; the pop-up is left as it is.
    main.options().on_web_process_ended(main);
    popup.options().on_web_process_ended(popup);
    EXPECT_EQ(main.calls(), (std::vector<std::string> { "reload", "reload", "load" }));
    EXPECT_EQ(main.loaded, (std::vector<std::string> { "app://localhost/index.html#retry" }));
    EXPECT_EQ(popup.calls(), (std::vector<std::string> { "reload", "reload" }));
}

TEST(WebProcessRecovery, AWindowOfItsOwnStartsItsOwnCount)
{
    // Ends of one main window say nothing of a pop-up opened later, whose first end reloads it.
    fake::FakePlatform platform;
    ASSERT_TRUE(build_window(platform.app, "main", "https://staff.example/", std::nullopt));
    auto& main = *platform.shell.find_fake_window("main");
    for (int end = 0; end < 3; ++end)
        main.options().on_web_process_ended(main);
    auto opener = std::make_shared<int>();
    ASSERT_TRUE(build_window(
        platform.app, "page-8", "https://staff.example/",
        platform::NewWindowRequest { "about:blank", std::nullopt, fake::fake_web_view_configuration(opener) }));
    auto& popup = *platform.shell.find_fake_window("page-8");
    popup.options().on_web_process_ended(popup);
    EXPECT_EQ(popup.calls(), (std::vector<std::string> { "reload" }));
}

} // namespace
} // namespace kavetta
