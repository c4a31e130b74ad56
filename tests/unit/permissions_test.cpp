/*
 * Checks which pages may print, zoom or show notifications, and in which windows. The first suites
 * call check_command with a set of site addresses, a command name, a window label and a parsed
 * page. Later ones go through answer_page_command and answer_page_print, which take the page
 * address as text and turn the grant into an action, and then through the events of windows built
 * on a fake platform. Rows write the site hosts as placeholders that fake::with_site_hosts fills
 * in before use, so the tables hold for whichever hosts the build has.
 */
#include "policy/permissions.h"

#include "app/site.h"
#include "app/window_builder.h"
#include "fake/case_name.h"
#include "fake/fake_platform.h"
#include "fake/site_hosts.h"
#include "fake/temporary_directory.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>

namespace kavetta::policy {
namespace {

using Verdict = CommandCheck::Verdict;

// One page in one window, and whether both commands are permitted there. The members are views, so
// a row has to be built from literals or other storage that outlives the test run.
struct GrantCase {
    std::string_view name;
    std::string_view page; // "{primary}" and "{alternate}" stand for the site hosts
    std::string_view label;
    bool permitted; // for both granted commands

    // GoogleTest finds this friend by argument-dependent lookup and uses it when it reports the
    // parameter; without it a failure would show the raw bytes of the struct. PrintToString adds
    // quotes, which keeps an empty label visible.
    friend void PrintTo(const GrantCase& c, std::ostream* os)
    {
        *os << testing::PrintToString(c.page) << " in " << testing::PrintToString(c.label);
    }
};

class PermissionsGrant : public testing::TestWithParam<GrantCase> { };

TEST_P(PermissionsGrant, GrantsPrintAndZoomToSiteAndLocalPagesInAppWindowsOnly)
{
    const auto& c = GetParam();
    auto page = base::Url::parse(fake::with_site_hosts(std::string(c.page)));
    // The page is dereferenced below, so a row whose address does not parse has to stop here.
    ASSERT_TRUE(page) << c.page;
    // Both granted commands follow the same grant.
    for (const char* command : { "print_page", "set_page_zoom" }) {
        auto check = check_command(app::site_addresses(), command, c.label, *page);
        // Any verdict but Permitted satisfies a row that expects false. The refusal text checked
        // next is what pins down how the command was turned away.
        EXPECT_EQ(check.verdict == Verdict::Permitted, c.permitted)
            << command << " from " << page->href() << " in " << c.label;
        // A permitted command must come with no text at all. A refused one is named as it was
        // asked for, such as "Command print_page not allowed by ACL".
        EXPECT_EQ(check.refusal_text, c.permitted ? "" : "Command " + std::string(command) + " not allowed by ACL");
    }
}

// Path, query and fragment play no part in the grant, and port 443 written out is the same address
// as none, since the URL parser drops the default port of https. The last two rows hold the pop-up
// label to its beginning alone: "page-" needs no number after it, and 18446744073709551615, the
// largest unsigned 64-bit value, must not trip over a number range.
INSTANTIATE_TEST_SUITE_P(
    Granted, PermissionsGrant,
    testing::Values(
        GrantCase { "local_page_in_the_main_window", "app://localhost/index.html", "main", true },
        GrantCase { "local_page_in_a_pop_up", "app://localhost/index.html", "page-3", true },
        GrantCase { "primary_site_in_the_main_window", "https://{primary}/", "main", true },
        GrantCase { "primary_site_page_with_query_and_fragment", "https://{primary}/rota/week?team=north#today", "main",
                    true },
        GrantCase { "primary_site_page_with_query_and_fragment_in_a_pop_up",
                    "https://{primary}/rota/week?team=north#today", "page-3", true },
        GrantCase { "alternate_site_page_with_query_and_fragment", "https://{alternate}/print?x=1#y", "main", true },
        GrantCase { "alternate_site_in_a_pop_up", "https://{alternate}/", "page-1", true },
        GrantCase { "explicit_default_port", "https://{primary}:443/", "main", true },
        GrantCase { "pop_up_label_without_a_number", "https://{primary}/", "page-", true },
        GrantCase { "pop_up_label_with_the_largest_number", "https://{primary}/", "page-18446744073709551615", true }),
    fake::CaseName {});

// The pages here are ones granted in other windows, so only the label can bring the refusal.
// "main" has to match whole and in lower case, which rules out "main2" and "Main". A pop-up label
// has to begin with "page-": "pagex" lacks the hyphen, and "xpage-1" has a letter in front.
INSTANTIATE_TEST_SUITE_P(
    OtherWindows, PermissionsGrant,
    testing::Values(GrantCase { "label_pagex", "https://{primary}/", "pagex", false },
                    GrantCase { "label_settings", "https://{primary}/", "settings", false },
                    GrantCase { "label_main2", "https://{primary}/", "main2", false },
                    GrantCase { "label_main_in_capitals", "https://{primary}/", "Main", false },
                    GrantCase { "label_with_a_letter_before_page", "https://{primary}/", "xpage-1", false },
                    GrantCase { "empty_label", "https://{primary}/", "", false },
                    GrantCase { "local_page_in_the_settings_window", "app://localhost/index.html", "settings", false }),
    fake::CaseName {});

// The labels here are granted ones, so only the page address can bring the refusal. The blob row
// matters because the URL standard gives such an address the origin of the site inside it, so a
// check of the origin alone would let it through. The app scheme is not enough by itself either:
// its host has to be localhost.
INSTANTIATE_TEST_SUITE_P(
    OtherPages, PermissionsGrant,
    testing::Values(GrantCase { "other_website_in_a_pop_up", "https://elsewhere.example/", "page-3", false },
                    GrantCase { "www_sub_domain", "https://www.{primary}/", "main", false },
                    GrantCase { "site_host_as_a_prefix", "https://{primary}.evil.example/", "main", false },
                    GrantCase { "other_port", "https://{primary}:8443/", "main", false },
                    GrantCase { "plain_http", "http://{primary}/", "main", false },
                    GrantCase { "secure_web_socket", "wss://{primary}/", "main", false },
                    GrantCase { "blob_of_the_site", "blob:https://{primary}/2f1c", "main", false },
                    GrantCase { "local_host_over_http", "http://app.localhost/index.html", "main", false },
                    GrantCase { "private_scheme_on_another_host", "app://elsewhere/index.html", "main", false },
                    GrantCase { "blank_page_in_a_pop_up", "about:blank", "page-1", false },
                    GrantCase { "data_address", "data:text/html,x", "main", false },
                    GrantCase { "file_address", "file:///home/staff/page.html", "main", false }),
    fake::CaseName {});

// An empty command or "<script>" cannot serve as a GoogleTest name, so each row carries a plain
// name beside the command it tries.
struct OtherCommandCase {
    std::string_view name;
    std::string_view command;

    // PrintToString quotes and escapes the text, so the trailing space and the newline in the rows
    // below can be seen in a failure message.
    friend void PrintTo(const OtherCommandCase& c, std::ostream* os) { *os << testing::PrintToString(c.command); }
};

class PermissionsOtherCommand : public testing::TestWithParam<OtherCommandCase> { };

// The window is "main", where both of these pages may print and zoom, so nothing but the command
// name can cause the refusal.
TEST_P(PermissionsOtherCommand, IsRefusedEverywhere)
{
    const std::string_view command = GetParam().command;
    auto site = base::Url::parse(app::primary_site().href());
    auto local = base::Url::parse("app://localhost/index.html");
    // The loop takes the address of both values through their optionals, so neither may be empty.
    ASSERT_TRUE(site && local);
    // Neither a site page nor a local page, the two that are granted anything, is granted it.
    for (const base::Url* page : { &*site, &*local }) {
        auto check = check_command(app::site_addresses(), command, "main", *page);
        EXPECT_EQ(check.verdict, Verdict::Refused) << command;
        // The text repeats the command unchanged, newline and markup included. The empty command
        // therefore leaves two spaces in a row: "Command  not allowed by ACL".
        EXPECT_EQ(check.refusal_text, "Command " + std::string(command) + " not allowed by ACL");
    }
}

// Several rows miss a granted name by one detail: a capital, a trailing space, a trailing newline,
// or "print" as a mere beginning of "print_page". They hold the comparison to the whole name with
// its case, without trimming.
INSTANTIATE_TEST_SUITE_P(Cases, PermissionsOtherCommand,
                         testing::Values(OtherCommandCase { "open_url", "open_url" },
                                         OtherCommandCase { "close_window", "close_window" },
                                         OtherCommandCase { "save_window_state", "save_window_state" },
                                         OtherCommandCase { "hand_off", "hand_off" },
                                         OtherCommandCase { "print_page_capitalised", "Print_page" },
                                         OtherCommandCase { "print_page_with_a_trailing_space", "print_page " },
                                         OtherCommandCase { "print", "print" },
                                         OtherCommandCase { "set_page_zoom_with_a_newline", "set_page_zoom\n" },
                                         OtherCommandCase { "empty", "" }, OtherCommandCase { "markup", "<script>" }),
                         fake::CaseName {});

// The one flag covers two questions about the page: printing asked through check_command and
// zooming asked through answer_page_command.
struct HandedSitesCase {
    std::string_view name;
    std::string_view page; // "{primary}" and "{alternate}" stand for the build's own site hosts
    bool permitted;

    friend void PrintTo(const HandedSitesCase& c, std::ostream* os) { *os << testing::PrintToString(c.page); }
};

class PermissionsHandedSites : public testing::TestWithParam<HandedSitesCase> { };

// Puts the same page to both entry points with sites that are not the build's. If either function
// used a fixed list of sites instead of the one it is handed, the two build rows would come out as
// granted.
TEST_P(PermissionsHandedSites, GrantsToTheSitesItIsHandedAndNoOthers)
{
    // Two sites of another deployment: the grants follow them, and the build's own site addresses are
    // granted nothing.
    Sites sites { *base::Url::parse("https://rota.example/"), *base::Url::parse("https://rota-backup.example/") };
    const auto& c = GetParam();
    // Kept as text beside the parsed page, because check_command takes a parsed address and
    // answer_page_command takes the text.
    const std::string address = fake::with_site_hosts(std::string(c.page));
    auto page = base::Url::parse(address);
    ASSERT_TRUE(page) << address;
    EXPECT_EQ(check_command(sites, "print_page", "main", *page).verdict == Verdict::Permitted, c.permitted) << address;
    // The factor 1.5 lies inside the zoom range, so the argument cannot cause a refusal and the
    // action shows the grant alone. The pop-up label differs from the "main" used above, so both
    // kinds of window are covered.
    auto answer = answer_page_command(sites, { "set_page_zoom", 1.5, address }, "page-2");
    EXPECT_EQ(answer.action,
              c.permitted ? platform::PageCommandAnswer::Action::SetZoom : platform::PageCommandAnswer::Action::Refuse)
        << address;
}

// The build's own site addresses are their origins alone ("https://HOST/"), which the configure checks.
INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionsHandedSites,
    testing::Values(HandedSitesCase { "first_handed_site", "https://rota.example/shifts?week=3", true },
                    HandedSitesCase { "second_handed_site", "https://rota-backup.example/", true },
                    HandedSitesCase { "local_page", "app://localhost/index.html", true },
                    HandedSitesCase { "build_primary_site", "https://{primary}/", false },
                    HandedSitesCase { "build_alternate_site", "https://{alternate}/", false },
                    HandedSitesCase { "handed_site_host_as_a_prefix", "https://rota.example.evil.example/", false }),
    fake::CaseName {});

// A pattern and whether it covers the one address the test tries. False also stands for a pattern
// that is not of the accepted shape at all; the result does not tell the two apart.
struct PatternCase {
    const char* name;
    const char* pattern;
    bool matches;

    friend void PrintTo(const PatternCase& c, std::ostream* os) { *os << '"' << c.pattern << '"'; }
};

class PermissionsPattern : public testing::TestWithParam<PatternCase> { };

TEST_P(PermissionsPattern, ReadsOnlyTheOneShapeOfSitePattern)
{
    // The address has a path, a query and a fragment, so the wide pattern has to accept all three,
    // and the narrowed path in the table has something it could have matched.
    auto page = base::Url::parse("https://staff.example/a?b#c");
    ASSERT_TRUE(page);
    EXPECT_EQ(matches_site_pattern(GetParam().pattern, *page), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionsPattern,
    testing::Values(PatternCase { "host_and_any_path", "https://staff.example/*", true },
                    PatternCase { "no_wildcard", "https://staff.example/", false },
                    PatternCase { "narrowed_path", "https://staff.example/a*", false },
                    PatternCase { "wildcard_host", "https://*.example/*", false },
                    PatternCase { "default_port_written_out", "https://staff.example:443/*", false },
                    PatternCase { "user_name", "https://user@staff.example/*", false },
                    PatternCase { "host_as_a_group", "https://(staff).example/*", false },
                    PatternCase { "plain_http", "http://staff.example/*", false },
                    PatternCase { "no_host", "https:///*", false }, PatternCase { "empty", "", false }),
    fake::CaseName {});

// The Web Platform Tests hold no entry whose pattern is exactly "https://HOST/*". They do hold entries
// whose pattern names a literal HTTPS host with the default port and narrows the path, query or
// fragment, tried against one address. Widening such a pattern to "https://HOST/*" keeps every match
// the standard found, and turns a miss into a match exactly when the address is on the pattern's
// origin (the miss lay in the path, query or fragment, which the wide pattern no longer constrains).
TEST(Permissions, AgreesWithTheUrlPatternTestsForTheSitePatternShape)
{
    // The macro has to expand to a string literal, since it is joined to the path by literal
    // concatenation.
    std::ifstream file(KAVETTA_TESTDATA_DIR "/wpt/urlpatterntestdata.json");
    ASSERT_TRUE(file) << "cannot open the URL pattern test data";
    auto entries = nlohmann::json::parse(file);
    const std::regex literal_https_host(R"(https://([a-z0-9.-]+)([/?#].*)?)");

    // Records each comparison made, so the end of the test can tell whether there were any.
    std::vector<std::string> used;
    for (const auto& entry : entries) {
        const auto& pattern = entry.at("pattern");
        // Keeps entries with one pattern argument and one input that is a string. Entries without
        // expected_match state no outcome, and an expected_obj of "error" means the pattern itself
        // is rejected, so neither has a result to compare with. The contains checks have to come
        // before the lookups, because operator[] on a constant JSON object requires the key to
        // exist.
        if (pattern.size() != 1 || !entry.contains("inputs") || entry["inputs"].size() != 1
            || !entry["inputs"][0].is_string() || !entry.contains("expected_match")
            || entry.value("expected_obj", nlohmann::json()) == "error")
            continue;
        std::string base;
        // A string pattern holds the host itself. An object pattern is used only if its base URL
        // supplies the host.
        if (pattern[0].is_string()) {
            base = pattern[0];
        } else if (pattern[0].is_object() && pattern[0].contains("baseURL")) {
            // Next to the base URL, an object may name the path, query and fragment, which the
            // widening drops anyway. Any other key, such as a host or a port, could move the
            // pattern to a different origin than its base URL, so the entry is left out.
            bool only_narrows_the_path = true;
            for (const auto& [key, value] : pattern[0].items())
                only_narrows_the_path = only_narrows_the_path
                    && (key == "baseURL" || key == "pathname" || key == "search" || key == "hash");
            if (!only_narrows_the_path)
                continue;
            base = pattern[0]["baseURL"];
        } else {
            continue;
        }
        // The match results point into base, so base has to stay alive and unchanged until the
        // last use of host below.
        std::smatch host;
        if (!std::regex_match(base, host, literal_https_host))
            continue;

        std::string input = entry["inputs"][0];
        auto address = base::Url::parse(input);
        // This returns from the whole test, so an input that does not parse ends the run with a
        // failure and is not passed over like the entries filtered out above.
        ASSERT_TRUE(address) << input;
        std::string wide = "https://" + host[1].str() + "/*";
        bool expected = !entry["expected_match"].is_null()
            || address->origin() == base::Origin::tuple("https", host[1].str(), 443);
        EXPECT_EQ(matches_site_pattern(wide, *address), expected)
            << wide << " (from " << pattern.dump() << ") against " << input;
        used.push_back(pattern.dump() + " " + input);
    }
    // A change in the data or in the filters could leave nothing to compare, and the loop alone
    // would then pass without having checked anything.
    EXPECT_FALSE(used.empty()) << "the filter no longer selects any entry";
}

using Action = platform::PageCommandAnswer::Action;

// Plays the part of an argument that was not given: the print rows pass it, and so does the
// "missing" row among the bad zooms.
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// One request and the answer expected for it. The refusal is compared in every row, so a row whose
// command is carried out has to leave it empty; the zoom factor is compared only for SetZoom.
struct PageCommandCase {
    std::string_view name;
    std::string_view command;
    double argument;
    std::string_view page; // "{primary}" and "{alternate}" stand for the site hosts
    std::string_view label;
    Action action;
    double zoom_factor;       // for SetZoom
    std::string_view refusal; // for Refuse

    friend void PrintTo(const PageCommandCase& c, std::ostream* os)
    {
        *os << testing::PrintToString(c.command) << "(" << c.argument << ") from " << testing::PrintToString(c.page)
            << " in " << testing::PrintToString(c.label);
    }
};

class PageCommand : public testing::TestWithParam<PageCommandCase> { };

TEST_P(PageCommand, IsCarriedOutOnlyWhenGrantedAndWellFormed)
{
    const auto& c = GetParam();
    // The address goes in as text and is not parsed first, unlike in the suites above. One that is
    // empty, relative or malformed has to reach the function and be refused there.
    auto answer = answer_page_command(
        app::site_addresses(), { std::string(c.command), c.argument, fake::with_site_hosts(std::string(c.page)) },
        c.label);
    EXPECT_EQ(answer.action, c.action);
    EXPECT_EQ(answer.refusal_text, c.refusal);
    // The other rows fill the factor with 0 as padding, which says nothing about the answer they
    // expect.
    if (c.action == Action::SetZoom) {
        // Exact equality is intended. A factor inside the range has to come back unchanged, and
        // one outside it has to become the same double as the literal 0.3 or 3.
        EXPECT_EQ(answer.zoom_factor, c.zoom_factor);
    }
}

constexpr std::string_view print_refused = "Command print_page not allowed by ACL";
constexpr std::string_view zoom_refused = "Command set_page_zoom not allowed by ACL";
// Unlike the two texts above, this one goes to a page that holds the grant but sent an unusable
// factor, so it may say what the command takes.
constexpr std::string_view zoom_invalid = "set_page_zoom expects a positive number";

// Printing looks at no argument: not-a-number and -3 both print. The ends of the zoom range belong
// to it, so 0.3 and 3 come back as they are.
INSTANTIATE_TEST_SUITE_P(Granted, PageCommand,
                         testing::Values(PageCommandCase { "print_from_the_site", "print_page", not_a_number,
                                                           "https://{primary}/rota", "main", Action::Print, 0, "" },
                                         PageCommandCase { "print_ignores_an_argument", "print_page", -3,
                                                           "https://{alternate}/", "page-2", Action::Print, 0, "" },
                                         PageCommandCase { "print_from_a_local_page", "print_page", not_a_number,
                                                           "app://localhost/index.html", "main", Action::Print, 0, "" },
                                         PageCommandCase { "zoom_in", "set_page_zoom", 1.5, "https://{primary}/",
                                                           "main", Action::SetZoom, 1.5, "" },
                                         PageCommandCase { "zoom_out_in_a_pop_up", "set_page_zoom", 0.5,
                                                           "https://{alternate}/x", "page-7", Action::SetZoom, 0.5,
                                                           "" },
                                         PageCommandCase { "smallest_step", "set_page_zoom", 0.3, "https://{primary}/",
                                                           "main", Action::SetZoom, 0.3, "" },
                                         PageCommandCase { "largest_step", "set_page_zoom", 3, "https://{primary}/",
                                                           "main", Action::SetZoom, 3, "" }),
                         fake::CaseName {});

// Factors outside the zoom keys' range would leave the page unusable; they become the nearer end.
INSTANTIATE_TEST_SUITE_P(
    AbsurdZoom, PageCommand,
    testing::Values(
        PageCommandCase { "just_below_the_range", "set_page_zoom", 0.25, "https://{alternate}/x", "page-7",
                          Action::SetZoom, 0.3, "" },
        PageCommandCase { "tiny", "set_page_zoom", 1e-9, "https://{primary}/", "main", Action::SetZoom, 0.3, "" },
        PageCommandCase { "smallest_positive", "set_page_zoom", std::numeric_limits<double>::denorm_min(),
                          "https://{primary}/", "main", Action::SetZoom, 0.3, "" },
        PageCommandCase { "a_million", "set_page_zoom", 1e6, "https://{primary}/", "main", Action::SetZoom, 3, "" },
        PageCommandCase { "near_the_largest_double", "set_page_zoom", 1e308, "https://{primary}/", "main",
                          Action::SetZoom, 3, "" },
        PageCommandCase { "largest_double", "set_page_zoom", std::numeric_limits<double>::max(), "https://{primary}/",
                          "main", Action::SetZoom, 3, "" }),
    fake::CaseName {});

// These are refused and not moved to the nearer end. The line runs between zero and the smallest
// positive double, which becomes 0.3, and between the largest double, which becomes 3, and
// infinity. Negative zero compares equal to zero. Not-a-number fails every ordering comparison, so
// a test for "zero or less" alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    BadZoom, PageCommand,
    testing::Values(PageCommandCase { "zero", "set_page_zoom", 0, "https://{primary}/", "main", Action::Refuse, 0,
                                      zoom_invalid },
                    PageCommandCase { "negative_zero", "set_page_zoom", -0.0, "https://{primary}/", "main",
                                      Action::Refuse, 0, zoom_invalid },
                    PageCommandCase { "negative", "set_page_zoom", -1.5, "https://{primary}/", "main", Action::Refuse,
                                      0, zoom_invalid },
                    PageCommandCase { "missing", "set_page_zoom", not_a_number, "https://{primary}/", "main",
                                      Action::Refuse, 0, zoom_invalid },
                    PageCommandCase { "infinite", "set_page_zoom", infinity, "https://{primary}/", "main",
                                      Action::Refuse, 0, zoom_invalid },
                    PageCommandCase { "negative_infinite", "set_page_zoom", -infinity, "https://{primary}/", "main",
                                      Action::Refuse, 0, zoom_invalid }),
    fake::CaseName {});

// The grant is checked before the argument: a page without it learns nothing of what the command takes.
INSTANTIATE_TEST_SUITE_P(
    NotGranted, PageCommand,
    testing::Values(PageCommandCase { "print_from_another_site", "print_page", not_a_number,
                                      "https://elsewhere.example/", "main", Action::Refuse, 0, print_refused },
                    PageCommandCase { "print_in_another_window", "print_page", not_a_number, "https://{primary}/",
                                      "settings", Action::Refuse, 0, print_refused },
                    PageCommandCase { "zoom_from_another_site_with_a_bad_argument", "set_page_zoom", -1,
                                      "https://elsewhere.example/", "page-1", Action::Refuse, 0, zoom_refused },
                    PageCommandCase { "zoom_from_a_frame_over_http", "set_page_zoom", 2, "http://{primary}/", "main",
                                      Action::Refuse, 0, zoom_refused },
                    PageCommandCase { "page_without_an_address", "print_page", not_a_number, "", "main", Action::Refuse,
                                      0, print_refused },
                    PageCommandCase { "page_whose_address_does_not_parse", "set_page_zoom", 2,
                                      "https://{primary}:99999/", "main", Action::Refuse, 0, zoom_refused },
                    PageCommandCase { "relative_address", "print_page", not_a_number, "/rota", "main", Action::Refuse,
                                      0, print_refused },
                    PageCommandCase { "unknown_command", "close_window", not_a_number, "https://{primary}/", "main",
                                      Action::Refuse, 0, "Command close_window not allowed by ACL" },
                    PageCommandCase { "command_in_capitals", "PRINT_PAGE", not_a_number, "https://{primary}/", "main",
                                      Action::Refuse, 0, "Command PRINT_PAGE not allowed by ACL" },
                    PageCommandCase { "empty_command", "", not_a_number, "https://{primary}/", "main", Action::Refuse,
                                      0, "Command  not allowed by ACL" }),
    fake::CaseName {});

// The caller is the address of the frame that called window.print(). The optional keeps a print
// that came without any caller apart from one whose address is an empty string.
struct PagePrintCase {
    std::string_view name;
    std::optional<std::string_view> caller; // "{primary}" and "{alternate}" stand for the site hosts
    std::string_view label;
    Action action;

    // PrintToString can also print an empty optional, so the row without a caller needs no special
    // case.
    friend void PrintTo(const PagePrintCase& c, std::ostream* os)
    {
        *os << "window.print() from " << testing::PrintToString(c.caller) << " in " << testing::PrintToString(c.label);
    }
};

class PagePrint : public testing::TestWithParam<PagePrintCase> { };

// Only the action is compared, since a refused print has no refusal text in the table to check
// against.
TEST_P(PagePrint, PrintsForACallingFrameThePrintCommandIsGrantedTo)
{
    const auto& c = GetParam();
    // Stays empty for the row without a caller and is handed on like that; the placeholders are
    // filled in only where there is text.
    std::optional<std::string> caller;
    if (c.caller)
        caller = fake::with_site_hosts(std::string(*c.caller));
    EXPECT_EQ(answer_page_print(app::site_addresses(), caller, c.label).action, c.action);
}

// The frame that calls decides, not the page around it: a foreign frame is refused even in the
// main window of a site page. A blank frame belongs to neither the sites nor the local pages and
// is refused as well. Without a caller there is no address to hold the grant against, so the
// answer is a refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, PagePrint,
    testing::Values(PagePrintCase { "site_page", "https://{primary}/rota", "main", Action::Print },
                    PagePrintCase { "site_frame_in_a_pop_up", "https://{alternate}/frame", "page-4", Action::Print },
                    PagePrintCase { "local_page", "app://localhost/index.html", "main", Action::Print },
                    PagePrintCase { "foreign_frame_on_a_site_page", "https://elsewhere.example/ad", "main",
                                    Action::Refuse },
                    PagePrintCase { "blank_frame", "about:blank", "main", Action::Refuse },
                    PagePrintCase { "site_page_in_another_window", "https://{primary}/", "settings", Action::Refuse },
                    PagePrintCase { "print_round_the_frame_wrapper", std::nullopt, "main", Action::Refuse }),
    fake::CaseName {});

// Names one of the two windows that the test opens in each run; the row only picks which of them
// is sent the requests.
struct BuiltWindowCase {
    std::string_view name;
    std::string_view label;

    friend void PrintTo(const BuiltWindowCase& c, std::ostream* os) { *os << c.label; }
};

class BuiltWindowPageCommand : public testing::TestWithParam<BuiltWindowCase> { };

// Each window answers its pages with its own label, the main window and a pop-up alike.
TEST_P(BuiltWindowPageCommand, AnswersItsPagesCommandsAndPrints)
{
    const std::string label(GetParam().label);
    // Declared before the platform and so destroyed after it, which keeps the directory in place
    // for as long as the app that was given a path inside it.
    fake::TemporaryDirectory home;
    fake::FakePlatform platform;
    platform.app.dirs.config_dir = home / "config";
    ASSERT_TRUE(app::setup(platform.app));
    // Setup has already built the main window, so from here on both windows are open whichever row
    // is running. A window that answered with the other one's state would show up below.
    ASSERT_TRUE(app::build_window(platform.app, "page-9", app::primary_site().href(), platform::NewWindowRequest {}));
    auto& window = *platform.shell.find_fake_window(label);
    auto& events = *window.events();
    // A zoom is carried out in the window the command came from; a print opens that window's dialog.
    EXPECT_TRUE(events.page_command({ "set_page_zoom", 2, app::primary_site().href() })) << label;
    // Read from the window found by its label, so a zoom carried out in the other window would not
    // pass.
    EXPECT_EQ(window.zoom_level, 2) << label;
    // The page holds the grant, so a factor of 0 gets as far as the argument check and brings back
    // the text about the number.
    EXPECT_EQ(events.page_command({ "set_page_zoom", 0, app::primary_site().href() }).error().description, zoom_invalid)
        << label;
    // The other outcome: a page without the grant gets the ACL text, and the argument is not
    // mentioned.
    EXPECT_EQ(events.page_command({ "print_page", not_a_number, "https://elsewhere.example/" }).error().description,
              print_refused)
        << label;
    events.page_print(app::alternate_site().href());
    // The dialog is counted in the list of commands the fake window records. The refused
    // print_page request above must not have added one, so the single entry belongs to the
    // alternate site's print.
    EXPECT_EQ(std::ranges::count(window.commands(), "run_print_dialog"), 1) << label;
    events.page_print(std::nullopt);
    // The count has to stay at 1: a print without a caller opens no second dialog.
    EXPECT_EQ(std::ranges::count(window.commands(), "run_print_dialog"), 1) << label;
}

// "page-9" has to be the label the test passes to build_window, or there would be no such window
// to find.
INSTANTIATE_TEST_SUITE_P(Cases, BuiltWindowPageCommand,
                         testing::Values(BuiltWindowCase { "main_window", "main" },
                                         BuiltWindowCase { "pop_up", "page-9" }),
                         fake::CaseName {});

// Notifications are granted by origin, once, to the two site addresses' and to nothing else.
TEST(NotificationGrant, NamesTheTwoSiteOriginsOnly)
{
    // The order counts as well, because vectors compare element by element: the primary origin
    // first, then the alternate. An origin is written without a path, so the text has no slash at
    // the end.
    EXPECT_EQ(notification_origins(app::site_addresses()),
              (std::vector<std::string> { app::primary_site().origin().serialize(),
                                          app::alternate_site().origin().serialize() }));
}

struct NotificationCase {
    std::string_view name;
    // The host placeholders are filled in here as in the tables above.
    std::string_view page;
    bool granted;

    friend void PrintTo(const NotificationCase& c, std::ostream* os) { *os << c.page; }
};

class NotificationRequest : public testing::TestWithParam<NotificationCase> { };

// No window label goes into the question. Where the print and zoom grants depend on page and
// window, this one depends on the page address alone.
TEST_P(NotificationRequest, IsGrantedToTheSitesPagesOnly)
{
    auto page = base::Url::parse(fake::with_site_hosts(std::string(GetParam().page)));
    ASSERT_TRUE(page);
    EXPECT_EQ(may_show_notifications(app::site_addresses(), *page), GetParam().granted);
}

// The local page is the row to note: it may print and zoom, but it may not show notifications. For
// the sites the origin decides, so a path, a query or a written-out port 443 changes nothing,
// while port 8443, plain http or a sub-domain makes it another origin.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotificationRequest,
    testing::Values(NotificationCase { "primary_site_page", "https://{primary}/rota?week=3#today", true },
                    NotificationCase { "alternate_site_page", "https://{alternate}/", true },
                    NotificationCase { "explicit_default_port", "https://{primary}:443/", true },
                    NotificationCase { "other_port", "https://{primary}:8443/", false },
                    NotificationCase { "plain_http", "http://{primary}/", false },
                    NotificationCase { "sub_domain", "https://sub.{primary}/", false },
                    NotificationCase { "site_host_as_a_prefix", "https://{primary}.evil.example/", false },
                    NotificationCase { "other_website", "https://other.example/", false },
                    NotificationCase { "local_page", "app://localhost/index.html", false },
                    NotificationCase { "blank", "about:blank", false }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::policy
