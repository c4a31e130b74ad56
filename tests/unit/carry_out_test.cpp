/*
 * Drives the code that turns a navigation or a request for a new window into effects, against a
 * fake platform that records them. Navigation tests look at three things: the returned yes or no,
 * the launcher runs that hand an address to the system, and the marker file that records a move to
 * the primary site. New-window tests look at the response, the windows created, the page number
 * taken and who still holds the opener. A test builds its own FakePlatform, so spent presses and
 * page numbers do not carry over from one test to the next.
 */
#include "app/carry_out.h"

#include "app/site.h"
#include "fake/case_name.h"
#include "fake/fake_platform.h"
#include "fake/site_hosts.h"
#include "fake/temporary_directory.h"
#include "policy/popup.h"
#include "policy/site_choice.h"
#include "policy/window_labels.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kavetta::app {
namespace {

using platform::NavigationStart;
using Runs = std::vector<std::vector<std::string>>;
using Kind = platform::NewWindowResponse::Kind;

// A failing stat for whatever reason counts as absent, so a missing parent directory also gives
// false.
bool exists(const std::string& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0;
}

// Recording the move is a side effect that must not decide the navigation. Both ways of having
// nowhere to write are tried: a directory that cannot be made, then no configuration directory at
// all.
TEST(CarryOutNavigation, AllowsThePrimarySiteWhenTheMarkerCannotBeWritten)
{
    fake::TemporaryDirectory home;
    fake::FakePlatform platform;
    // A configuration directory below a regular file can never be created.
    std::string blocker = home / "file";
    // Opening for writing creates the file, and closing it at once leaves it empty; its being a
    // regular file is all that matters.
    fclose(fopen(blocker.c_str(), "w"));
    platform.app.dirs.config_dir = blocker + "/config";
    auto address = base::Url::parse(fake::with_site_hosts("https://{primary}/?moved=1"));
    ASSERT_TRUE(address);
    EXPECT_TRUE(carry_out_navigation(platform.app, policy::WindowKind::Main, NavigationStart::User, 1, *address));

    platform.app.dirs.config_dir.reset();
    EXPECT_TRUE(carry_out_navigation(platform.app, policy::WindowKind::Main, NavigationStart::User, 1, *address));
}

// The navigation is allowed both times; only the marker differs. A pop-up on a foreign origin
// holds the record back, while one on the alternate site does not.
TEST(CarryOutNavigation, RecordsTheMoveOnlyWhileNoPopUpShowsAPageOfAnotherOrigin)
{
    fake::TemporaryDirectory home;
    fake::FakePlatform platform;
    platform.app.dirs.config_dir = home / "config";
    for (const char* label : { "main", "page-1" }) {
        platform::WindowOptions options;
        options.label = label;
        ASSERT_TRUE(platform.shell.create_window(std::move(options)));
    }
    auto address = base::Url::parse(fake::with_site_hosts("https://{primary}/?moved=1"));
    ASSERT_TRUE(address);

    // This half has to come first: once the marker is written it would still be there, and the
    // check for its absence would prove nothing.
    platform.shell.find_fake_window("page-1")->shown_address = "https://elsewhere.example/";
    EXPECT_TRUE(carry_out_navigation(platform.app, policy::WindowKind::Main, NavigationStart::Page, 0, *address));
    EXPECT_FALSE(exists(*policy::moved_marker_path(platform.app.dirs)));

    platform.shell.find_fake_window("page-1")->shown_address = fake::with_site_hosts("https://{alternate}/rota");
    EXPECT_TRUE(carry_out_navigation(platform.app, policy::WindowKind::Main, NavigationStart::Page, 0, *address));
    EXPECT_TRUE(exists(*policy::moved_marker_path(platform.app.dirs)));
}

TEST(CarryOutNavigation, RefusesAllTheSameWhenTheLauncherFails)
{
    fake::FakePlatform platform;
    // The fake still records a run that it reports as failed, so the count of attempts can be
    // checked below.
    platform.launcher.failure = base::Error {
        "Launcher /usr/bin/gio open -- https://elsewhere.example/ failed with 1"
    };
    auto address = base::Url::parse("https://elsewhere.example/");
    ASSERT_TRUE(address);
    EXPECT_FALSE(carry_out_navigation(platform.app, policy::WindowKind::Main, NavigationStart::User, 1, *address));
    // One attempt, not retried.
    EXPECT_EQ(platform.launcher.runs, (Runs { { "/usr/bin/gio", "open", "--", "https://elsewhere.example/" } }));
}

// Press 7 is spent on the mail address, so the web address with the same number starts nothing.
// Press 6 is older than the last one spent, and a start by the page has no press. Press 8 is new
// and counts even though it comes from a pop-up. That leaves two runs from five calls, all five of
// them refused as navigations.
TEST(CarryOutNavigation, HandsOffOnceForEachPressOfTheUser)
{
    fake::FakePlatform platform;
    auto mail = base::Url::parse("mailto:helpdesk@example.org");
    auto web = base::Url::parse("https://elsewhere.example/");
    ASSERT_TRUE(mail && web);

    EXPECT_FALSE(carry_out_navigation(platform.app, policy::WindowKind::Main, NavigationStart::User, 7, *mail));
    EXPECT_FALSE(carry_out_navigation(platform.app, policy::WindowKind::Main, NavigationStart::User, 7, *web));
    // A request of an earlier press that comes late is not a new press.
    EXPECT_FALSE(carry_out_navigation(platform.app, policy::WindowKind::Main, NavigationStart::User, 6, *web));
    EXPECT_FALSE(carry_out_navigation(platform.app, policy::WindowKind::Main, NavigationStart::Page, 0, *web));
    EXPECT_FALSE(carry_out_navigation(platform.app, policy::WindowKind::PopUp, NavigationStart::User, 8, *mail));

    EXPECT_EQ(platform.launcher.runs,
              (Runs { { "/usr/bin/gio", "open", "--", "mailto:helpdesk@example.org" },
                      { "/usr/bin/gio", "open", "--", "mailto:helpdesk@example.org" } }));
}

// The file address is refused without a launcher run and leaves press 3 unspent, so the mail
// address can still use it. Had the refusal spent the press, there would be no run at all.
TEST(CarryOutNavigation, SpendsNoPressOnAnAddressTheSystemIsNotGiven)
{
    fake::FakePlatform platform;
    auto file = base::Url::parse("file:///etc/passwd");
    auto mail = base::Url::parse("mailto:helpdesk@example.org");
    ASSERT_TRUE(file && mail);

    EXPECT_FALSE(carry_out_navigation(platform.app, policy::WindowKind::Main, NavigationStart::User, 3, *file));
    EXPECT_FALSE(carry_out_navigation(platform.app, policy::WindowKind::Main, NavigationStart::User, 3, *mail));
    EXPECT_EQ(platform.launcher.runs.size(), 1U);
}

// The same address gets two answers: yes when the navigation starts, no from carry_out_navigation.
// Neither call may run the launcher, although a press is there to spend.
TEST(CarryOutNavigation, AllowsADataAddressToStartWithNothingHandedOff)
{
    fake::FakePlatform platform;
    auto data = base::Url::parse("data:text/csv,a%2Cb");
    ASSERT_TRUE(data);
    EXPECT_TRUE(carry_out_navigation_start(platform.app, policy::WindowKind::Main, NavigationStart::User, 1, *data));
    EXPECT_FALSE(carry_out_navigation(platform.app, policy::WindowKind::Main, NavigationStart::User, 1, *data));
    EXPECT_TRUE(platform.launcher.runs.empty());
}

// A request from a page with a press of its own, whose opener the test holds.
platform::NewWindowRequest request_for(std::string target, const std::shared_ptr<int>& opener,
                                       platform::UserAction press)
{
    return { std::move(target), std::nullopt, fake::fake_web_view_configuration(opener), press };
}

TEST(CarryOutNewWindow, BuildsAWindowWithTheNextNumberAndTheOpenersConfiguration)
{
    fake::FakePlatform platform;
    auto opener = std::make_shared<int>();
    // The label is worked out before the call, because handling the request takes the number and
    // moves next_page_number on.
    std::string label = policy::page_window_label(platform.app.next_page_number);

    auto response = handle_new_window(platform.app, request_for(primary_site().href() + "rota", opener, 1));

    ASSERT_EQ(response.kind, Kind::Create);
    auto* window = platform.shell.find_fake_window(label);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(response.window, window);
    // Compares pointers, not contents: the window must hold the very configuration that belongs to
    // this opener, for which the fake gives the same pointer again.
    EXPECT_EQ(window->options().configuration.get(), fake::fake_web_view_configuration(opener).get());
    EXPECT_TRUE(platform.launcher.runs.empty());
}

struct RefusedWindowCase {
    const char* name;
    const char* target;
    Runs runs;

    friend void PrintTo(const RefusedWindowCase& c, std::ostream* os) { *os << '"' << c.target << '"'; }
};

class CarryOutRefusedWindow : public testing::TestWithParam<RefusedWindowCase> { };

// A refusal must leave no trace in the shell or in the numbering, whether or not the address went
// to the system.
TEST_P(CarryOutRefusedWindow, TakesNoNumberAndReleasesTheOpener)
{
    const auto& c = GetParam();
    fake::FakePlatform platform;
    auto opener = std::make_shared<int>();
    const std::uint64_t next = platform.app.next_page_number;

    auto response = handle_new_window(platform.app, request_for(c.target, opener, 1));

    EXPECT_EQ(response.kind, Kind::Refuse);
    EXPECT_EQ(platform.launcher.runs, c.runs);
    EXPECT_TRUE(platform.shell.requested_labels().empty());
    EXPECT_EQ(platform.app.next_page_number, next) << "a refused target takes no number";
    // The request was a temporary and is gone by now, so a count of 1 means that only the test's
    // own pointer is left. A higher count would mean that the response or the platform kept the
    // configuration.
    EXPECT_EQ(opener.use_count(), 1) << "the opener was not released";
}

// The expected runs tell the cases apart: a web address elsewhere is refused as a window but
// opened by the system, while the app address and the text that does not parse reach no launcher.
INSTANTIATE_TEST_SUITE_P(Cases, CarryOutRefusedWindow,
                         testing::Values(RefusedWindowCase { "handed_off",
                                                             "https://elsewhere.example/",
                                                             { { "/usr/bin/gio", "open", "--",
                                                                 "https://elsewhere.example/" } } },
                                         RefusedWindowCase { "not_for_the_system", "app://localhost/index.html", {} },
                                         RefusedWindowCase { "no_address", "not a url", {} }),
                         fake::CaseName {});

} // namespace
} // namespace kavetta::app
