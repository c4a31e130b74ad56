#include "policy/link_menu.h"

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

namespace kavetta {
namespace {

struct LinkMenuCase {
    std::string_view name;
    std::string_view link;
    bool open_in_browser;
    bool open_in_new_window;

    friend void PrintTo(const LinkMenuCase& c, std::ostream* os) { *os << c.link; }
};

class LinkMenuOffer : public testing::TestWithParam<LinkMenuCase> { };

TEST_P(LinkMenuOffer, OffersTheBrowserForWebLinksAndANewWindowWhereAPopUpWouldOpen)
{
    auto link = Url::parse(fake::with_site_hosts(std::string(GetParam().link)));
    ASSERT_TRUE(link);
    auto offer = decide_link_menu(site_addresses(), *link);
    EXPECT_EQ(offer.open_in_browser, GetParam().open_in_browser);
    EXPECT_EQ(offer.open_in_new_window, GetParam().open_in_new_window);
}

// The menu's "Open Link in New Window" is the page's own request for a window, made with the user's
// press (the click on the menu item): a new window is offered exactly where that request builds one.
TEST_P(LinkMenuOffer, OffersANewWindowExactlyWhereTheRequestBuildsOne)
{
    auto link = Url::parse(fake::with_site_hosts(std::string(GetParam().link)));
    ASSERT_TRUE(link);
    fake::FakePlatform platform;
    auto opener = std::make_shared<int>(0);
    auto response = handle_new_window(
        platform.app, { link->href(), std::nullopt, fake::fake_web_view_configuration(opener), /*user_action=*/1 });
    EXPECT_EQ(response.kind == platform::NewWindowResponse::Kind::Create, GetParam().open_in_new_window);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkMenuOffer,
    testing::Values(LinkMenuCase { "site_page", "https://{primary}/rota?week=3", true, true },
                    LinkMenuCase { "alternate_site_page", "https://{alternate}/news#top", true, true },
                    LinkMenuCase { "other_website", "https://other.example/", true, false },
                    LinkMenuCase { "plain_http_site_host", "http://{primary}/", true, false },
                    LinkMenuCase { "site_host_on_another_port", "https://{primary}:8443/", true, false },
                    LinkMenuCase { "sub_domain_of_the_site", "https://sub.{primary}/", true, false },
                    LinkMenuCase { "mail", "mailto:staff@example.org", false, false },
                    LinkMenuCase { "telephone", "tel:+441234567890", false, false },
                    LinkMenuCase { "local_page", "app://localhost/index.html", false, false },
                    LinkMenuCase { "file", "file:///etc/passwd", false, false },
                    LinkMenuCase { "javascript", "javascript:alert(1)", false, false },
                    LinkMenuCase { "blank", "about:blank", false, true }),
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
    auto link = Url::parse(fake::with_site_hosts(std::string(GetParam().link)));
    ASSERT_TRUE(link);
    std::string expected(GetParam().hint);
    expected.replace(expected.find("{href}"), 6, link->href());
    EXPECT_EQ(link_hint(site_addresses(), GetParam().window, *link), expected);
}

// The overlay tells of a hand-off exactly where a click on the link, the user's fresh press, is handed off.
TEST_P(LinkHint, AgreesWithTheNavigationDecisionForAClick)
{
    auto link = Url::parse(fake::with_site_hosts(std::string(GetParam().link)));
    ASSERT_TRUE(link);
    const Sites& sites = site_addresses();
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

} // namespace
} // namespace kavetta
