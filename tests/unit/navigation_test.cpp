#include "policy/navigation.h"

#include "app/site.h"
#include "fake/fake_platform.h"
#include "fake/site_hosts.h"
#include "fake/temporary_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kavetta {
namespace {

bool exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

enum class Outcome {
    Allowed,
    HandedOffAndRefused,
    Refused, // refused with nothing given to the system
};

struct Decision {
    Outcome outcome;
    bool marker_recorded;
};

using platform::NavigationStart;

// One navigation in a window of the given kind, with a configuration directory of its own.
Decision navigate(WindowKind window, const std::string& address_text, std::vector<std::vector<std::string>>* runs = nullptr,
                  NavigationStart start = NavigationStart::User)
{
    fake::TemporaryDirectory home;
    fake::FakePlatform platform;
    platform.app.dirs.config_dir = home / "config";
    auto address = Url::parse(address_text);
    if (!address) {
        ADD_FAILURE() << address_text << ": " << address.error().description;
        return {};
    }

    bool allowed = decide_navigation(platform.app, window, start, *address);

    if (runs)
        *runs = platform.launcher.runs;
    bool marker = exists(*moved_marker_path(platform.app));
    if (allowed) {
        EXPECT_TRUE(platform.launcher.runs.empty()) << address_text << " was allowed and also handed off";
        return { Outcome::Allowed, marker };
    }
    if (platform.launcher.runs.empty())
        return { Outcome::Refused, marker };
    EXPECT_EQ(platform.launcher.runs, (std::vector<std::vector<std::string>> { { "/usr/bin/gio", "open", "--", address_text } }))
        << address_text;
    return { Outcome::HandedOffAndRefused, marker };
}

const char* name(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Allowed:
        return "allowed";
    case Outcome::HandedOffAndRefused:
        return "handed off and refused";
    case Outcome::Refused:
        return "refused";
    }
    return "?";
}

TEST(Navigation, DecidesEachKindOfAddressForBothKindsOfWindow)
{
    constexpr auto allowed = Outcome::Allowed;
    constexpr auto handed_off = Outcome::HandedOffAndRefused;
    constexpr auto refused = Outcome::Refused;
    struct Case {
        const char* address;
        Outcome main;
        Outcome pop_up;
        bool marker_in_main = false;
    };
    const Case cases[] = {
        // Either site's origin, with any path, query or fragment.
        { "https://{primary}/", allowed, allowed },
        { "https://{primary}/rota/week?team=north&view=list#today", allowed, allowed },
        { "https://{primary}:443/", allowed, allowed },
        { "https://{alternate}/", allowed, allowed },
        { "https://{alternate}/a%20b?moved=1#x", allowed, allowed },
        // The moved signal: only the primary site, only the main window.
        { "https://{primary}/?moved=1", allowed, allowed, true },
        { "https://{primary}/welcome?a=2&moved=1#top", allowed, allowed, true },
        // A site host on another port, a sub-domain, another host, an IP address.
        { "https://{primary}:8443/", handed_off, allowed },
        { "https://www.{primary}/", handed_off, allowed },
        { "https://{primary}.evil.example/", handed_off, allowed },
        { "https://elsewhere.example/staff", handed_off, allowed },
        { "https://[::1]/", handed_off, allowed },
        // Plain HTTP, the site hosts included.
        { "http://{primary}/", handed_off, handed_off },
        { "http://{alternate}/?moved=1", handed_off, handed_off },
        { "http://elsewhere.example/", handed_off, handed_off },
        // Local pages: the private scheme, and the app.localhost host over any scheme.
        { "app://localhost/index.html", allowed, allowed },
        { "app://localhost/missing.html?x#y", allowed, allowed },
        { "http://app.localhost/index.html", allowed, allowed },
        { "https://app.localhost/", allowed, allowed },
        { "ftp://app.localhost/", allowed, allowed },
        { "https://app.localhost.evil.example/", handed_off, allowed },
        { "https://evil.example/app.localhost", handed_off, allowed },
        { "https://evil.example/?host=app.localhost", handed_off, allowed },
        // about and blob.
        { "about:blank", allowed, allowed },
        { "about:srcdoc", allowed, allowed },
        { "blob:https://{primary}/0b3f5c4e-59a1-4c70-8f1e-2a9d6f0c7b11", allowed, allowed },
        { "blob:https://elsewhere.example/0b3f5c4e", allowed, allowed },
        // Mail and telephone links, in every window.
        { "mailto:helpdesk@example.org?subject=Rota%20change", handed_off, handed_off },
        { "tel:+44-20-7946-0000", handed_off, handed_off },
        // Everything else is refused and never reaches the system.
        { "data:text/html,<script>alert(1)</script>", refused, refused },
        { "file:///etc/passwd", refused, refused },
        { "javascript:alert(document.cookie)", refused, refused },
        { "ftp://{primary}/", refused, refused },
        { "wss://{primary}/socket", refused, refused },
        { "ws://elsewhere.example/", refused, refused },
        { "zoommtg://zoom.us/join?confno=1", refused, refused },
        { "x-kavetta-evil:--help", refused, refused },
        { "httpsx://{primary}/", refused, refused },
        { "mailto2:someone@example.org", refused, refused },
    };
    for (const auto& c : cases) {
        std::string address = fake::with_site_hosts(c.address);
        Decision main = navigate(WindowKind::Main, address);
        EXPECT_EQ(main.outcome, c.main) << "main window, " << address << ": " << name(main.outcome);
        EXPECT_EQ(main.marker_recorded, c.marker_in_main) << "main window, " << address;
        Decision pop_up = navigate(WindowKind::PopUp, address);
        EXPECT_EQ(pop_up.outcome, c.pop_up) << "pop-up window, " << address << ": " << name(pop_up.outcome);
        EXPECT_FALSE(pop_up.marker_recorded) << "pop-up window, " << address;
    }
}

TEST(Navigation, HandsOffOnlyWhatTheUserOrTheTopFramesOwnLoadStarted)
{
    // A page's navigation without the user, a frame's among them, is decided alike but never reaches the
    // system; what it may show it still shows, and the moved signal still counts.
    constexpr auto allowed = Outcome::Allowed;
    constexpr auto handed_off = Outcome::HandedOffAndRefused;
    constexpr auto refused = Outcome::Refused;
    struct Case {
        const char* address;
        WindowKind window;
        Outcome by_user_or_top_frame;
        Outcome by_page;
        bool marker = false;
    };
    const Case cases[] = {
        { "https://other.example/framed", WindowKind::Main, handed_off, refused },
        { "https://sub.{primary}/", WindowKind::Main, handed_off, refused },
        { "http://{primary}/plain", WindowKind::Main, handed_off, refused },
        { "http://other.example/", WindowKind::PopUp, handed_off, refused },
        { "mailto:staff@example.org", WindowKind::PopUp, handed_off, refused },
        { "tel:+44-20-7946-0000", WindowKind::Main, handed_off, refused },
        { "file:///etc/passwd", WindowKind::Main, refused, refused },
        { "https://other.example/framed", WindowKind::PopUp, allowed, allowed },
        { "https://{alternate}/frame", WindowKind::Main, allowed, allowed },
        { "about:blank", WindowKind::Main, allowed, allowed },
        { "https://{primary}/?moved=1", WindowKind::Main, allowed, allowed, true },
    };
    for (const auto& c : cases) {
        std::string address = fake::with_site_hosts(c.address);
        for (auto start : { NavigationStart::User, NavigationStart::TopFrameLoad, NavigationStart::Page }) {
            Decision decision = navigate(c.window, address, nullptr, start);
            Outcome expected = start == NavigationStart::Page ? c.by_page : c.by_user_or_top_frame;
            EXPECT_EQ(decision.outcome, expected)
                << address << ", start " << static_cast<int>(start) << ": " << name(decision.outcome);
            EXPECT_EQ(decision.marker_recorded, c.marker) << address << ", start " << static_cast<int>(start);
        }
    }
}

TEST(Navigation, FindsTheMovedPairInThePrimarySitesQuery)
{
    struct Case {
        const char* after_path;
        bool recorded;
    };
    const Case cases[] = {
        { "?moved=1", true },
        { "?a=2&moved=1", true },
        { "?a=2&moved=1#section", true },
        { "?moved=%31", true },
        { "?mo%76ed=1", true },
        { "?moved=1&moved=0", true },
        { "?moved=0&moved=1", true },
        { "?&&moved=1&&", true },
        { "?moved=1=", false },
        { "?moved=0", false },
        { "?moved=01", false },
        { "?moved=1+", false },
        { "?moved=+1", false },
        { "?moved=1%20", false },
        { "?Moved=1", false },
        { "?MOVED=1", false },
        { "?moved", false },
        { "?moved=", false },
        { "?moved%3D1", false },
        { "?+moved=1", false },
        { "?moved=1%00", false },
        { "?moved=%FF", false },
        { "?", false },
        { "", false },
        { "#moved=1", false },
        { "#?moved=1", false },
        { "?x=1#moved=1", false },
        { "?x=1#&moved=1", false },
    };
    for (const auto& c : cases) {
        std::string address = fake::with_site_hosts(std::string("https://{primary}/welcome") + c.after_path);
        Decision decision = navigate(WindowKind::Main, address);
        EXPECT_EQ(decision.outcome, Outcome::Allowed) << address;
        EXPECT_EQ(decision.marker_recorded, c.recorded) << address;
    }
}

TEST(Navigation, AllowsThePrimarySiteWhenTheMarkerCannotBeWritten)
{
    fake::TemporaryDirectory home;
    fake::FakePlatform platform;
    // A configuration directory below a regular file can never be created.
    std::string blocker = home / "file";
    fclose(fopen(blocker.c_str(), "w"));
    platform.app.dirs.config_dir = blocker + "/config";
    auto address = Url::parse(fake::with_site_hosts("https://{primary}/?moved=1"));
    ASSERT_TRUE(address);
    EXPECT_TRUE(decide_navigation(platform.app, WindowKind::Main, NavigationStart::User, *address));

    platform.app.dirs.config_dir.reset();
    EXPECT_TRUE(decide_navigation(platform.app, WindowKind::Main, NavigationStart::User, *address));
}

TEST(Navigation, RefusesAllTheSameWhenTheLauncherFails)
{
    fake::FakePlatform platform;
    platform.launcher.failure = Error { "Launcher /usr/bin/gio open -- https://elsewhere.example/ failed with 1" };
    auto address = Url::parse("https://elsewhere.example/");
    ASSERT_TRUE(address);
    EXPECT_FALSE(decide_navigation(platform.app, WindowKind::Main, NavigationStart::TopFrameLoad, *address));
    // One attempt, not retried.
    EXPECT_EQ(platform.launcher.runs, (std::vector<std::vector<std::string>> { { "/usr/bin/gio", "open", "--", "https://elsewhere.example/" } }));
}

TEST(Navigation, KnowsTheSiteOriginsAlone)
{
    const std::pair<const char*, bool> cases[] = {
        { "https://{primary}/any/path?q=1#f", true },
        { "https://{alternate}/", true },
        { "blob:https://{alternate}/5e2a", true },
        { "https://{primary}:444/", false },
        { "http://{primary}/", false },
        { "https://sub.{alternate}/", false },
        { "about:blank", false },
    };
    for (const auto& [text, expected] : cases) {
        auto address = Url::parse(fake::with_site_hosts(text));
        ASSERT_TRUE(address) << text;
        EXPECT_EQ(is_site_origin(site_addresses(), *address), expected) << address->href();
    }
}

TEST(Navigation, LetsDataAddressesStartOnlyToRefuseThemWhenTheyWouldBeShown)
{
    // (address, may start in either window, what its response becomes when the view can show it and when
    // it cannot). A data: navigation starts so that a page's own export can become a download, which the
    // web view does before any response; shown, a data: address is refused all the same.
    using platform::ResponseHandling;
    const std::string site = primary_site().href();
    struct Case {
        std::string address;
        bool starts;
        ResponseHandling shown;
        ResponseHandling unshowable;
    };
    const Case cases[] = {
        { site + "files/bundle.zip", true, ResponseHandling::Open, ResponseHandling::Download },
        { "blob:" + site + "3f1d", true, ResponseHandling::Open, ResponseHandling::Download },
        { "data:text/csv,a%2Cb", true, ResponseHandling::Refuse, ResponseHandling::Refuse },
        { "data:,", true, ResponseHandling::Refuse, ResponseHandling::Refuse },
        { "file:///etc/passwd", false, ResponseHandling::Open, ResponseHandling::Download },
        { "javascript:alert(1)", false, ResponseHandling::Open, ResponseHandling::Download },
    };
    for (const auto& c : cases) {
        auto address = Url::parse(c.address);
        ASSERT_TRUE(address) << c.address;
        for (auto window : { WindowKind::Main, WindowKind::PopUp }) {
            fake::TemporaryDirectory home;
            fake::FakePlatform platform;
            platform.app.dirs.config_dir = home / "config";
            EXPECT_EQ(decide_navigation_start(platform.app, window, NavigationStart::User, *address), c.starts) << c.address;
            EXPECT_TRUE(platform.launcher.runs.empty()) << c.address << " was handed off";
        }
        EXPECT_EQ(decide_response(*address, true, 200), c.shown) << c.address;
        EXPECT_EQ(decide_response(*address, false, 200), c.unshowable) << c.address;
    }
}

TEST(Navigation, KeepsThePageForAResponseWithNoContent)
{
    // A link to a "no content" answer (an action that only tells the server something) leaves the page as
    // it is, whatever type the answer names; it is not a file to save. Every other status keeps the rule
    // for its type.
    using platform::ResponseHandling;
    const std::string site = primary_site().href();
    struct Case {
        unsigned status;
        bool view_can_show;
        ResponseHandling handling;
    };
    const Case cases[] = {
        { 204, false, ResponseHandling::Refuse }, { 204, true, ResponseHandling::Refuse },
        { 205, false, ResponseHandling::Refuse }, { 200, false, ResponseHandling::Download },
        { 206, false, ResponseHandling::Download }, { 404, true, ResponseHandling::Open },
    };
    for (const auto& address : { site + "mark-read", "blob:" + site + "3f1d" }) {
        auto url = Url::parse(address);
        ASSERT_TRUE(url) << address;
        for (const auto& c : cases)
            EXPECT_EQ(decide_response(*url, c.view_can_show, c.status), c.handling)
                << address << " answered " << c.status << (c.view_can_show ? " (showable)" : " (not showable)");
    }
}

} // namespace
} // namespace kavetta
