/*
 * Tests the download rules: which file a finished download wrote, how its name is numbered and
 * shortened, whether it may be opened, and whether a page may start one. Apart from one plain
 * test, the rules are tables: a struct holds a row's inputs and expected result, and a
 * parameterised test runs it. The tests of files and names work on plain values; the start
 * decision also needs a FakePlatform's site addresses and a UserActions with a press already
 * spent.
 */
#include "policy/downloads.h"

#include "fake/case_name.h"
#include "fake/fake_platform.h"
#include "fake/site_hosts.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace kavetta::policy {
namespace {

TEST(DownloadBook, KeysEntriesByTheExactAddressText)
{
    DownloadBook book;
    record_download(book, "https://staff.example/a%20b", "/tmp/a");
    record_download(book, "https://staff.example/a b", "/tmp/b");
    // The address differs from the first entry in one capital letter and the event brings no path,
    // so a file could come back only from a lookup that ignores case. The miss must also leave
    // both entries in place.
    EXPECT_EQ(finished_download_file(book, "https://staff.example/A%20b", std::nullopt, true), std::nullopt);
    EXPECT_EQ(book.entries,
              (std::map<std::string, std::string> { { "https://staff.example/a%20b", "/tmp/a" },
                                                    { "https://staff.example/a b", "/tmp/b" } }));
}

// One download of "https://staff.example/download", which may have been recorded at "/d/remembered".
struct FinishedFileCase {
    const char* name;
    bool recorded;
    std::optional<std::string> event_path;
    bool success;
    std::optional<std::string> file;

    // GoogleTest finds this by argument-dependent lookup and shows its text for a failing row
    // instead of the raw bytes of the struct.
    friend void PrintTo(const FinishedFileCase& c, std::ostream* os)
    {
        *os << (c.success ? "succeeded" : "failed") << (c.recorded ? ", recorded" : ", not recorded")
            << ", path in the event " << testing::PrintToString(c.event_path);
    }
};

class DownloadBookFinished : public testing::TestWithParam<FinishedFileCase> { };

// The unrelated entry lets the last comparison check two things at once: the finished address is
// forgotten, after a failure as well as a success, and its neighbour is untouched.
TEST_P(DownloadBookFinished, NamesTheFileASucceededDownloadWroteAndForgetsTheEntry)
{
    const FinishedFileCase& c = GetParam();
    const std::string url = "https://staff.example/download";
    DownloadBook book;
    record_download(book, "https://staff.example/other", "/d/other");
    if (c.recorded)
        record_download(book, url, "/d/remembered");
    EXPECT_EQ(finished_download_file(book, url, c.event_path, c.success), c.file);
    EXPECT_EQ(book.entries, (std::map<std::string, std::string> { { "https://staff.example/other", "/d/other" } }));
}

// With "/d/remembered" in the book and "/d/event" in the event, a success yields "/d/event", while
// a failure yields no file even though both paths are known.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadBookFinished,
    testing::Values(FinishedFileCase { "succeeded_recorded", true, std::nullopt, true, "/d/remembered" },
                    FinishedFileCase { "succeeded_path_in_the_event", false, "/d/event", true, "/d/event" },
                    FinishedFileCase { "the_events_path_wins", true, "/d/event", true, "/d/event" },
                    FinishedFileCase { "failed_recorded", true, std::nullopt, false, std::nullopt },
                    FinishedFileCase { "failed_path_in_the_event", true, "/d/event", false, std::nullopt },
                    FinishedFileCase { "no_file_known", false, std::nullopt, true, std::nullopt }),
    fake::CaseName {});

struct NamesCase {
    const char* name;
    std::string suggested;
    std::uint64_t number;
    std::string candidate;

    friend void PrintTo(const NamesCase& c, std::ostream* os)
    {
        *os << testing::PrintToString(c.suggested) << " try " << c.number;
    }
};

class DownloadNameCandidates : public testing::TestWithParam<NamesCase> { };

// Each row builds its own DownloadNames and asks for one number straight away, so a candidate must
// not depend on lower numbers having been asked for first.
TEST_P(DownloadNameCandidates, NumbersTheStemAndKeepsTheWholeExtension)
{
    const NamesCase& c = GetParam();
    EXPECT_EQ(DownloadNames(c.suggested).candidate(c.number), c.candidate);
}

// Splitting at the last dot would turn "archive.tar.gz" into "archive.tar (1).gz", so the whole
// ".tar.gz" has to count as the extension. Folders are dropped before numbering, and "..", which
// names no file, falls back to "download".
INSTANTIATE_TEST_SUITE_P(Cases, DownloadNameCandidates,
                         testing::Values(NamesCase { "the_suggestion_first", "report.pdf", 0, "report.pdf" },
                                         NamesCase { "numbered_before_the_extension", "report.pdf", 12,
                                                     "report (12).pdf" },
                                         NamesCase { "a_double_extension", "archive.tar.gz", 1, "archive (1).tar.gz" },
                                         NamesCase { "a_folder_dropped", "../a/report.pdf", 2, "report (2).pdf" },
                                         NamesCase { "a_name_leading_elsewhere_replaced", "..", 1, "download (1)" }),
                         fake::CaseName {});

struct FittedNameCase {
    const char* name;
    std::string stem;
    std::string numbering;
    std::string extension;
    std::string fitted;
    friend void PrintTo(const FittedNameCase& c, std::ostream* os)
    {
        *os << c.stem.size() << "-byte stem, \"" << c.numbering << "\", " << c.extension.size() << "-byte extension";
    }
};

class DownloadNameFitting : public testing::TestWithParam<FittedNameCase> { };

// The stem gives way first: " (1)" and ".pdf" take 8 of the 244 bytes, so 251 letters shrink to
// 236. When the extension alone is too long, as a dot and 250 letters are, the stem "a" disappears
// and the extension is cut to 244 bytes.
TEST_P(DownloadNameFitting, ShortensTheStemThenTheExtensionToLeaveRoomForTheIntermediateSuffix)
{
    const FittedNameCase& c = GetParam();
    const std::string fitted = fitted_file_name(c.stem, c.numbering, c.extension);
    EXPECT_EQ(fitted, c.fitted);
    EXPECT_LE(fitted.size() + std::string_view(".wkdownload").size(), 255U);
    // A cut through the middle of a multi-byte character would leave an invalid tail and fail
    // here.
    EXPECT_TRUE(g_utf8_validate(fitted.data(), static_cast<gssize>(fitted.size()), nullptr));
}

// Two bytes in UTF-8, so a byte limit can fall inside it. In "cut_between_characters" the ".txt"
// leaves 240 bytes for the stem: "x" and 119 of these take 239, and the last byte stays unused
// rather than hold half a character.
const std::string e_acute = "\u00e9";

std::string repeated(const std::string& piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// 244 bytes is the longest name that leaves room for the engine's 11-byte suffix within 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadNameFitting,
    testing::Values(
        FittedNameCase { "short_name_unchanged", "report", "", ".pdf", "report.pdf" },
        FittedNameCase { "longest_that_fits", std::string(240, 'a'), "", ".pdf", std::string(240, 'a') + ".pdf" },
        FittedNameCase { "one_byte_too_long", std::string(241, 'a'), "", ".pdf", std::string(240, 'a') + ".pdf" },
        FittedNameCase { "longest_linux_name_numbered", std::string(251, 'a'), " (1)", ".pdf",
                         std::string(236, 'a') + " (1).pdf" },
        FittedNameCase { "no_extension", std::string(250, 'a'), " (12)", "", std::string(239, 'a') + " (12)" },
        FittedNameCase { "cut_between_characters", "x" + repeated(e_acute, 122), "", ".txt",
                         "x" + repeated(e_acute, 119) + ".txt" },
        FittedNameCase { "extension_alone_too_long", "a", "", "." + std::string(250, 'b'),
                         "." + std::string(243, 'b') },
        FittedNameCase { "extension_cut_between_characters", "", " (1)", "." + repeated(e_acute, 125),
                         " (1)." + repeated(e_acute, 119) }),
    fake::CaseName {});

struct OpenableCase {
    const char* name;
    const char* file_name;
    const char* mime_type;
    bool may_open;

    friend void PrintTo(const OpenableCase& c, std::ostream* os) { *os << c.file_name << " as " << c.mime_type; }
};

class DownloadOpenable : public testing::TestWithParam<OpenableCase> { };

// The name or the declared type alone is enough to refuse: "fix.sh" is refused though sent as
// "text/plain", and "report.pdf" when declared "application/x-desktop". A missing extension or
// type is no ground by itself.
TEST_P(DownloadOpenable, OpensDocumentsButNoProgramOrInstaller)
{
    EXPECT_EQ(may_open_downloaded_file(GetParam().file_name, GetParam().mime_type), GetParam().may_open);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadOpenable,
    testing::Values(OpenableCase { "pdf", "report (1).pdf", "application/pdf", true },
                    OpenableCase { "spreadsheet_without_a_type", "rota.xlsx", "", true },
                    OpenableCase { "name_without_an_extension", "README", "text/plain", true },
                    OpenableCase { "desktop_entry", "report.desktop", "application/octet-stream", false },
                    OpenableCase { "extension_in_capitals", "SETUP.EXE", "application/octet-stream", false },
                    OpenableCase { "shell_script", "fix.sh", "text/plain", false },
                    OpenableCase { "app_image", "Tool.AppImage", "", false },
                    // The server's type counts too, parameters and capitals aside.
                    OpenableCase { "declared_desktop_entry", "report.pdf", "application/x-desktop", false },
                    OpenableCase { "declared_script_with_parameters", "notes.txt",
                                   "Application/X-Shellscript; charset=utf-8", false },
                    OpenableCase { "declared_executable", "tool", "application/x-executable", false },
                    // Only the last extension names the type the desktop opens it as.
                    OpenableCase { "archive_named_after_a_script", "run.sh.tar.gz", "application/gzip", true }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::policy

namespace kavetta::policy {
namespace {

// A download a page starts (the page, the page that opened its window, the press behind it), after a
// download at press 3 was allowed: whether it may start and whether it spends its press.
struct StartCase {
    const char* name;
    const char* page;
    const char* opener;
    // The number of the press, with 0 for none. Measured against the spent press 3, 4 is new and 2
    // is older.
    platform::UserAction action;
    bool allow;
    bool spends_press;

    friend void PrintTo(const StartCase& c, std::ostream* os)
    {
        *os << c.page << " opened by " << c.opener << " at press " << c.action;
    }
};

class DownloadStartDecision : public testing::TestWithParam<StartCase> { };

TEST_P(DownloadStartDecision, LetsTheSitesPagesDownloadAndAnyOtherOnlyOncePerPress)
{
    const auto& c = GetParam();
    fake::FakePlatform platform;
    UserActions presses;
    // Stops the test on failure, since the rows about a spent or older press mean nothing unless 3
    // has been spent.
    ASSERT_TRUE(presses.spend(3));
    auto start = download_start_decision(
        platform.app.sites,
        { .address = fake::with_site_hosts(c.page), .opener_address = fake::with_site_hosts(c.opener) }, c.action,
        presses);
    EXPECT_EQ(start.allow, c.allow);
    EXPECT_EQ(start.spends_press, c.spends_press);
}

// An "about:blank" page is judged by its opener: the site's own pop-up may download without a
// press, while one opened by another origin or by nobody known may not. A page with an address of
// its own gets no such credit, so other.example needs a new press even when the site opened it.
// The look-alike begins with the site's host, so comparing prefixes would let it through.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadStartDecision,
    testing::Values(StartCase { "site_page_without_a_press", "https://{primary}/rota", "", 0, true, false },
                    StartCase { "alternate_site_page_at_a_spent_press", "https://{alternate}/", "", 3, true, false },
                    StartCase { "the_loader_page", "app://localhost/index.html", "", 0, true, false },
                    StartCase { "the_sites_own_empty_pop_up", "about:blank", "https://{primary}/", 0, true, false },
                    StartCase { "another_origin_without_a_press", "https://other.example/files", "https://{primary}/",
                                0, false, false },
                    StartCase { "another_origin_at_a_new_press", "https://other.example/files", "https://{primary}/", 4,
                                true, true },
                    StartCase { "another_origin_again_at_the_spent_press", "https://other.example/files",
                                "https://{primary}/", 3, false, false },
                    StartCase { "another_origin_at_an_older_press", "https://other.example/files", "https://{primary}/",
                                2, false, false },
                    StartCase { "a_look_alike_host", "https://{primary}.evil.example/", "", 0, false, false },
                    StartCase { "another_origins_empty_pop_up_without_a_press", "about:blank", "https://other.example/",
                                0, false, false },
                    StartCase { "an_empty_page_nobody_is_known_to_have_opened", "about:blank", "", 0, false, false }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::policy
