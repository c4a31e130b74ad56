#include "policy/link_menu.h"

#include "app/carry_out.h"
#include "app/site.h"
#include "fake/case_name.h"
#include "fake/fake_platform.h"
#include "fake/site_hosts.h"
#include "policy/navigation.h"
#include "policy/popup.h"
#include "policy/user_actions.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace kavetta::policy {
namespace {

struct LinkMenuCase {
    std::string_view name;
    std::string_view link;
    bool open_in_browser;
    bool open_in_new_window;
    // Where a middle-click or a Control-click on the link sends it.
    LinkApart apart;

    friend void PrintTo(const LinkMenuCase& c, std::ostream* os) { *os << c.link; }
};

class LinkMenuOffer : public testing::TestWithParam<LinkMenuCase> { };

TEST_P(LinkMenuOffer, OffersTheBrowserForWebLinksAndANewWindowWhereAPopUpWouldOpen)
{
    auto link = base::Url::parse(fake::with_site_hosts(std::string(GetParam().link)));
    ASSERT_TRUE(link);
    auto offer = decide_link_menu(app::site_addresses(), *link);
    EXPECT_EQ(offer.open_in_browser, GetParam().open_in_browser);
    EXPECT_EQ(offer.open_in_new_window, GetParam().open_in_new_window);
}

// The menu's "Open Link in New Window" is the page's own request for a window, made with the user's
// press (the click on the menu item): a new window is offered exactly where that request builds one.
TEST_P(LinkMenuOffer, OffersANewWindowExactlyWhereTheRequestBuildsOne)
{
    auto link = base::Url::parse(fake::with_site_hosts(std::string(GetParam().link)));
    ASSERT_TRUE(link);
    fake::FakePlatform platform;
    auto opener = std::make_shared<int>(0);
    auto response = app::handle_new_window(
        platform.app, { link->href(), std::nullopt, fake::fake_web_view_configuration(opener), /*user_action=*/1 });
    EXPECT_EQ(response.kind == platform::NewWindowResponse::Kind::Create, GetParam().open_in_new_window);
}

// A link opened apart goes where the menu's items would send it: a pop-up page window that loads it, or the
// desktop; the window it was clicked in is never asked to go there.
TEST_P(LinkMenuOffer, ALinkOpenedApartGoesWhereTheMenuWouldSendIt)
{
    auto link = base::Url::parse(fake::with_site_hosts(std::string(GetParam().link)));
    ASSERT_TRUE(link);
    EXPECT_EQ(decide_link_apart(app::site_addresses(), *link), GetParam().apart);
    fake::FakePlatform platform;
    app::open_link_apart(platform.app, *link, /*action=*/1);
    auto windows = platform.shell.windows();
    ASSERT_EQ(windows.size(), GetParam().apart == LinkApart::PopUp ? 1U : 0U);
    if (!windows.empty()) {
        EXPECT_EQ(windows.front()->label(), "page-1");
        EXPECT_EQ(platform.shell.find_fake_window(windows.front()->label())->options().start_url, link->href());
    }
    const std::vector<std::vector<std::string>> handed = GetParam().apart == LinkApart::HandOff
        ? std::vector<std::vector<std::string>> { { "/usr/bin/gio", "open", "--", link->href() } }
        : std::vector<std::vector<std::string>> {};
    EXPECT_EQ(platform.launcher.runs, handed);
}

// One press opens one link apart: a second use of the same press, as a page would make of a click it
// turns into a Control-click, opens nothing.
TEST(LinkApart, OnePressOpensOneLink)
{
    fake::FakePlatform platform;
    auto site = base::Url::parse(fake::with_site_hosts("https://{primary}/rota"));
    auto other = base::Url::parse("https://other.example/");
    ASSERT_TRUE(site && other);
    app::open_link_apart(platform.app, *site, 4);
    app::open_link_apart(platform.app, *other, 4);
    app::open_link_apart(platform.app, *site, 4);
    EXPECT_EQ(platform.shell.windows().size(), 1U);
    EXPECT_TRUE(platform.launcher.runs.empty());
    app::open_link_apart(platform.app, *other, 5);
    EXPECT_EQ(platform.launcher.runs.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkMenuOffer,
    testing::Values(
        LinkMenuCase { "site_page", "https://{primary}/rota?week=3", true, true, LinkApart::PopUp },
        LinkMenuCase { "alternate_site_page", "https://{alternate}/news#top", true, true, LinkApart::PopUp },
        LinkMenuCase { "other_website", "https://other.example/", true, false, LinkApart::HandOff },
        LinkMenuCase { "plain_http_site_host", "http://{primary}/", true, false, LinkApart::HandOff },
        LinkMenuCase { "site_host_on_another_port", "https://{primary}:8443/", true, false, LinkApart::HandOff },
        LinkMenuCase { "sub_domain_of_the_site", "https://sub.{primary}/", true, false, LinkApart::HandOff },
        LinkMenuCase { "mail", "mailto:staff@example.org", false, false, LinkApart::HandOff },
        LinkMenuCase { "telephone", "tel:+441234567890", false, false, LinkApart::HandOff },
        LinkMenuCase { "local_page", "app://localhost/index.html", false, false, LinkApart::Nothing },
        LinkMenuCase { "file", "file:///etc/passwd", false, false, LinkApart::Nothing },
        LinkMenuCase { "javascript", "javascript:alert(1)", false, false, LinkApart::Nothing },
        LinkMenuCase { "blank", "about:blank", false, true, LinkApart::PopUp }),
    fake::CaseName {});

struct LinkHintCase {
    std::string_view name;
    WindowKind window;
    std::string_view link;
    // What the overlay says, with {href} for the link's address as the parser writes it.
    std::string_view hint;

    friend void PrintTo(const LinkHintCase& c, std::ostream* os)
    {
        *os << c.link << (c.window == WindowKind::Main ? " in the main window" : " in a pop-up");
    }
};

class LinkHint : public testing::TestWithParam<LinkHintCase> { };

TEST_P(LinkHint, SaysTheAddressAndWhichProgramOpensWhatTheWindowHandsOff)
{
    auto link = base::Url::parse(fake::with_site_hosts(std::string(GetParam().link)));
    ASSERT_TRUE(link);
    std::string expected(GetParam().hint);
    expected.replace(expected.find("{href}"), 6, link->href());
    EXPECT_EQ(link_hint(app::site_addresses(), GetParam().window, *link), expected);
}

// The overlay tells of a hand-off exactly where a click on the link, the user's fresh press, is handed off.
TEST_P(LinkHint, AgreesWithTheNavigationDecisionForAClick)
{
    auto link = base::Url::parse(fake::with_site_hosts(std::string(GetParam().link)));
    ASSERT_TRUE(link);
    const Sites& sites = app::site_addresses();
    const UserActions presses;
    auto decision = navigation_decision({ sites, presses, true }, GetParam().window, platform::NavigationStart::User,
                                        /*action=*/1, *link);
    EXPECT_EQ(link_hint(sites, GetParam().window, *link) != link->href(), decision.hand_off.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkHint,
    testing::Values(
        LinkHintCase { "site_page", WindowKind::Main, "https://{primary}/admin/?q=ab%20c", "{href}" },
        LinkHintCase { "alternate_site_page", WindowKind::Main, "https://{alternate}/news#top", "{href}" },
        LinkHintCase { "other_website", WindowKind::Main, "https://other.example/",
                       "{href} — opens in your web browser" },
        LinkHintCase { "plain_http_site_host", WindowKind::Main, "http://{primary}/",
                       "{href} — opens in your web browser" },
        // A pop-up shows any HTTPS page itself, but not a plain HTTP one.
        LinkHintCase { "other_website_in_a_pop_up", WindowKind::PopUp, "https://other.example/", "{href}" },
        LinkHintCase { "plain_http_in_a_pop_up", WindowKind::PopUp, "http://other.example/",
                       "{href} — opens in your web browser" },
        LinkHintCase { "mail", WindowKind::Main, "mailto:staff@example.org", "{href} — opens in another program" },
        LinkHintCase { "telephone", WindowKind::PopUp, "tel:+441234567890", "{href} — opens in another program" },
        // What neither the window nor the desktop opens is only named.
        LinkHintCase { "file", WindowKind::Main, "file:///etc/passwd", "{href}" },
        LinkHintCase { "javascript", WindowKind::Main, "javascript:void(0)", "{href}" },
        LinkHintCase { "local_page", WindowKind::Main, "app://localhost/index.html", "{href}" }),
    fake::CaseName {});

struct LinkHintPlaceCase {
    std::string_view name;
    // A hint of this width, 24 high, over a page of this width, 600 high, and the pointer.
    double hint_width;
    double page_width;
    bool right_to_left;
    base::LogicalPosition pointer;
    platform::LinkHintPlace place;

    friend void PrintTo(const LinkHintPlaceCase& c, std::ostream* os)
    {
        *os << "hint " << c.hint_width << " wide on a page " << c.page_width << " wide"
            << (c.right_to_left ? " read from the right" : "") << ", pointer at " << c.pointer.x << "," << c.pointer.y;
    }
};

class LinkHintPlace : public testing::TestWithParam<LinkHintPlaceCase> { };

TEST_P(LinkHintPlace, StepsToTheOtherCornerWhileThePointerIsNearItsOwnAndNeverStandsUnderIt)
{
    const LinkHintPlaceCase& c = GetParam();
    EXPECT_EQ(link_hint_place({ c.page_width, 600 }, { c.hint_width, 24 }, c.right_to_left, c.pointer), c.place);
}

using enum platform::LinkHintSide;

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkHintPlace,
    testing::Values(
        LinkHintPlaceCase { "pointer_over_the_page", 400, 1000, false, { 300, 200 }, { Start, 400 } },
        LinkHintPlaceCase { "pointer_in_the_hints_place", 400, 1000, false, { 40, 590 }, { End, 400 } },
        LinkHintPlaceCase { "pointer_just_above_it", 400, 1000, false, { 200, 562 }, { End, 400 } },
        LinkHintPlaceCase { "pointer_just_past_its_end", 400, 1000, false, { 414, 590 }, { End, 400 } },
        LinkHintPlaceCase { "pointer_beyond_its_margin_above", 400, 1000, false, { 200, 555 }, { Start, 400 } },
        LinkHintPlaceCase { "pointer_at_the_bottom_beyond_its_end", 400, 1000, false, { 500, 595 }, { Start, 400 } },
        // A right-to-left page's start corner is its bottom right.
        LinkHintPlaceCase { "right_to_left_pointer_at_the_bottom_right", 400, 1000, true, { 990, 595 }, { End, 400 } },
        LinkHintPlaceCase { "right_to_left_pointer_at_the_bottom_left", 400, 1000, true, { 10, 595 }, { Start, 400 } },
        // A long address in a narrow window stands clear of the pointer in neither corner: it takes the
        // side with more room beside the pointer, and no more than that room.
        LinkHintPlaceCase { "too_wide_pointer_near_the_left", 700, 760, false, { 40, 590 }, { End, 700 } },
        LinkHintPlaceCase { "too_wide_pointer_left_of_the_middle", 700, 760, false, { 300, 590 }, { End, 444 } },
        LinkHintPlaceCase { "too_wide_pointer_right_of_the_middle", 700, 760, false, { 500, 590 }, { Start, 484 } },
        LinkHintPlaceCase {
            "too_wide_right_to_left_pointer_near_the_right", 700, 760, true, { 720, 590 }, { End, 700 } },
        LinkHintPlaceCase {
            "too_wide_right_to_left_pointer_right_of_the_middle", 700, 760, true, { 500, 590 }, { End, 484 } },
        LinkHintPlaceCase { "wider_than_the_page_pointer_above_it", 900, 760, false, { 300, 200 }, { Start, 760 } },
        LinkHintPlaceCase {
            "wider_than_the_page_pointer_at_the_middle", 900, 760, false, { 380, 590 }, { Start, 364 } }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::policy
