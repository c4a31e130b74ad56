/*
 * Calls hand_off on a fake platform and reads back the commands that the platform's launcher
 * recorded. An address is parsed first, because hand_off takes a parsed Url, and the whole list of
 * runs is then compared, so an extra run fails a case just as a missing one does. The last test
 * makes the launcher fail and expects a single attempt.
 */
#include "app/carry_out.h"
#include "policy/hand_off.h"

#include "fake/case_name.h"
#include "fake/fake_platform.h"
#include "fake/temporary_directory.h"

#include <gtest/gtest.h>

namespace kavetta::app {
namespace {

using Runs = std::vector<std::vector<std::string>>;

struct HandOffCase {
    const char* name;
    const char* address;
    bool handed_off;

    friend void PrintTo(const HandOffCase& c, std::ostream* os) { *os << '"' << c.address << '"'; }
};

class HandOffAddress : public testing::TestWithParam<HandOffCase> { };

TEST_P(HandOffAddress, GivesOnlyWebMailAndTelephoneAddressesToTheLauncher)
{
    const auto& c = GetParam();
    fake::FakePlatform platform;
    auto address = base::Url::parse(c.address);
    ASSERT_TRUE(address);
    hand_off(platform.app, *address);
    // Stays empty for an address that is dropped, so the comparison then proves that the launcher
    // was not started at all.
    Runs expected;
    if (c.handed_off)
        expected.push_back({ "/usr/bin/gio", "open", "--", c.address });
    EXPECT_EQ(platform.launcher.runs, expected);
}

INSTANTIATE_TEST_SUITE_P(
    HandedOff, HandOffAddress,
    testing::Values(HandOffCase { "web", "https://elsewhere.example/a%20b?c=d#e", true },
                    HandOffCase { "plain_web", "http://elsewhere.example/", true },
                    HandOffCase { "mail", "mailto:helpdesk@example.org?subject=Rota&body=Hello%20there", true },
                    HandOffCase { "telephone", "tel:+44-20-7946-0000", true },
                    // An address that looks like an option still arrives after the end-of-options marker.
                    HandOffCase { "looks_like_an_option", "https://elsewhere.example/--help", true }),
    fake::CaseName {});

// Several schemes here only resemble an accepted one: "telnet" begins with "tel", "httpx" with
// "http", and "mail" is the beginning of "mailto". They fail if the scheme is compared by prefix
// and not as a whole.
INSTANTIATE_TEST_SUITE_P(Dropped, HandOffAddress,
                         testing::Values(HandOffCase { "file", "file:///etc/passwd", false },
                                         HandOffCase { "data", "data:text/plain,hello", false },
                                         HandOffCase { "javascript", "javascript:alert(1)", false },
                                         HandOffCase { "ftp", "ftp://files.example/", false },
                                         HandOffCase { "about_blank", "about:blank", false },
                                         HandOffCase { "blob", "blob:https://elsewhere.example/1", false },
                                         HandOffCase { "local_page", "app://localhost/index.html", false },
                                         HandOffCase { "telnet", "telnet://host/", false },
                                         HandOffCase { "web_with_a_suffix", "httpx://host/", false },
                                         HandOffCase { "mail_shortened", "mail:someone@example.org", false },
                                         HandOffCase { "ssh", "ssh://host/", false },
                                         HandOffCase { "telephone_with_a_suffix", "tel2:+44", false },
                                         // A parser always lower-cases the scheme.
                                         HandOffCase { "web_in_capitals", "HTTPS://elsewhere.example/", false }),
                         fake::CaseName {});

TEST(HandOff, IgnoresALauncherThatFails)
{
    fake::FakePlatform platform;
    // The fake records a run even when it reports a failure, so the list below shows one attempt
    // and no retry.
    platform.launcher.failure = base::Error { "Launcher /usr/bin/gio open -- tel:1 failed with 1" };
    auto address = base::Url::parse("tel:1");
    ASSERT_TRUE(address);
    hand_off(platform.app, *address);
    EXPECT_EQ(platform.launcher.runs, (Runs { { "/usr/bin/gio", "open", "--", "tel:1" } }));
}

} // namespace
} // namespace kavetta::app
