#include "policy/permissions.h"

#include "app/site.h"
#include "fake/site_hosts.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>

namespace kavetta {
namespace {

using Verdict = CommandCheck::Verdict;

TEST(Permissions, GrantsPrintAndZoomToSiteAndLocalPagesInAppWindowsOnly)
{
    struct Case {
        const char* page;
        const char* label;
        bool permitted; // for both granted commands
    };
    const Case cases[] = {
        { "app://localhost/index.html", "main", true },
        { "app://localhost/index.html", "page-3", true },
        { "https://{primary}/", "main", true },
        { "https://{primary}/rota/week?team=north#today", "main", true },
        { "https://{primary}/rota/week?team=north#today", "page-3", true },
        { "https://{alternate}/print?x=1#y", "main", true },
        { "https://{alternate}/", "page-1", true },
        { "https://{primary}:443/", "main", true },
        { "https://{primary}/", "page-", true },
        { "https://{primary}/", "page-18446744073709551615", true },
        // Other windows.
        { "https://{primary}/", "pagex", false },
        { "https://{primary}/", "settings", false },
        { "https://{primary}/", "main2", false },
        { "https://{primary}/", "Main", false },
        { "https://{primary}/", "xpage-1", false },
        { "https://{primary}/", "", false },
        { "app://localhost/index.html", "settings", false },
        // Other pages.
        { "https://elsewhere.example/", "page-3", false },
        { "https://www.{primary}/", "main", false },
        { "https://{primary}.evil.example/", "main", false },
        { "https://{primary}:8443/", "main", false },
        { "http://{primary}/", "main", false },
        { "wss://{primary}/", "main", false },
        { "blob:https://{primary}/2f1c", "main", false },
        { "http://app.localhost/index.html", "main", false },
        { "app://elsewhere/index.html", "main", false },
        { "about:blank", "page-1", false },
        { "data:text/html,x", "main", false },
        { "file:///home/staff/page.html", "main", false },
    };
    for (const auto& c : cases) {
        auto page = Url::parse(fake::with_site_hosts(c.page));
        ASSERT_TRUE(page) << c.page;
        for (const char* command : { "print_page", "set_page_zoom" }) {
            auto check = check_command(command, c.label, *page);
            EXPECT_EQ(check.verdict == Verdict::Permitted, c.permitted) << command << " from " << page->href() << " in " << c.label;
            EXPECT_EQ(check.refusal_text, c.permitted ? "" : "Command " + std::string(command) + " not allowed by ACL");
        }
    }
}

TEST(Permissions, RefusesEveryOtherCommandEverywhere)
{
    auto site = Url::parse(primary_site().href());
    auto local = Url::parse("app://localhost/index.html");
    ASSERT_TRUE(site && local);
    for (std::string_view command : { "open_url", "close_window", "save_window_state", "hand_off", "Print_page",
                                      "print_page ", "print", "set_page_zoom\n", "", "<script>" }) {
        for (const Url* page : { &*site, &*local }) {
            auto check = check_command(command, "main", *page);
            EXPECT_EQ(check.verdict, Verdict::Refused) << command;
            EXPECT_EQ(check.refusal_text, "Command " + std::string(command) + " not allowed by ACL");
        }
    }
}

TEST(Permissions, ReadsOnlyTheOneShapeOfSitePattern)
{
    auto page = Url::parse("https://staff.example/a?b#c");
    ASSERT_TRUE(page);
    struct Case {
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        { "https://staff.example/*", true },
        { "https://staff.example/", false },
        { "https://staff.example/a*", false },
        { "https://*.example/*", false },
        { "https://staff.example:443/*", false },
        { "https://user@staff.example/*", false },
        { "https://(staff).example/*", false },
        { "http://staff.example/*", false },
        { "https:///*", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(matches_site_pattern(c.pattern, *page), c.matches) << c.pattern;
}

// The Web Platform Tests hold no entry whose pattern is exactly "https://HOST/*". They do hold entries
// whose pattern names a literal HTTPS host with the default port and narrows the path, query or
// fragment, tried against one address. Widening such a pattern to "https://HOST/*" keeps every match
// the standard found, and turns a miss into a match exactly when the address is on the pattern's
// origin (the miss lay in the path, query or fragment, which the wide pattern no longer constrains).
TEST(Permissions, AgreesWithTheUrlPatternTestsForTheSitePatternShape)
{
    std::ifstream file(KAVETTA_TESTDATA_DIR "/wpt/urlpatterntestdata.json");
    ASSERT_TRUE(file) << "cannot open the URL pattern test data";
    auto entries = nlohmann::json::parse(file);
    const std::regex literal_https_host(R"(https://([a-z0-9.-]+)([/?#].*)?)");

    std::vector<std::string> used;
    for (const auto& entry : entries) {
        const auto& pattern = entry.at("pattern");
        if (pattern.size() != 1 || !entry.contains("inputs") || entry["inputs"].size() != 1 || !entry["inputs"][0].is_string()
            || !entry.contains("expected_match") || entry.value("expected_obj", nlohmann::json()) == "error")
            continue;
        std::string base;
        if (pattern[0].is_string()) {
            base = pattern[0];
        } else if (pattern[0].is_object() && pattern[0].contains("baseURL")) {
            bool only_narrows_the_path = true;
            for (const auto& [key, value] : pattern[0].items())
                only_narrows_the_path = only_narrows_the_path && (key == "baseURL" || key == "pathname" || key == "search" || key == "hash");
            if (!only_narrows_the_path)
                continue;
            base = pattern[0]["baseURL"];
        } else {
            continue;
        }
        std::smatch host;
        if (!std::regex_match(base, host, literal_https_host))
            continue;

        std::string input = entry["inputs"][0];
        auto address = Url::parse(input);
        ASSERT_TRUE(address) << input;
        std::string wide = "https://" + host[1].str() + "/*";
        bool expected = !entry["expected_match"].is_null() || address->origin() == Origin::tuple("https", host[1].str(), 443);
        EXPECT_EQ(matches_site_pattern(wide, *address), expected) << wide << " (from " << pattern.dump() << ") against " << input;
        used.push_back(pattern.dump() + " " + input);
    }
    EXPECT_FALSE(used.empty()) << "the filter no longer selects any entry";
}

} // namespace
} // namespace kavetta
