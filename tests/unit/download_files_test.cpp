#include "app/download_files.h"

#include "fake/case_name.h"
#include "fake/fake_platform.h"
#include "fake/temporary_directory.h"

#include <cstdio>
#include <cstdlib>
#include <glib.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavetta::app {
namespace {

void create_file(const std::string& path, const std::string& content = "")
{
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    std::fputs(content.c_str(), file);
    std::fclose(file);
}

std::string content_of(const std::string& path)
{
    g_autofree char* bytes = nullptr;
    if (!g_file_get_contents(path.c_str(), &bytes, nullptr, nullptr))
        return "<missing>";
    return bytes;
}

// The canonical form of the temporary folder, which may itself sit behind a symbolic link.
std::string canonical(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    std::string result = resolved ? resolved : "";
    std::free(resolved);
    return result;
}

TEST(DownloadFiles, RevealsEachFinishedFileAndForgetsItsEntry)
{
    fake::TemporaryDirectory dir;
    std::string downloads = canonical(dir.path());
    fake::FakeFileViewer viewer;
    policy::DownloadBook book;

    for (const char* url : { "https://staff.example/files/report.pdf", "https://staff.example/files/report.pdf?v=2" }) {
        std::string destination = propose_download_destination(downloads, "report.pdf").value();
        policy::record_download(book, url, destination);
        create_file(destination, url);
        reveal_finished_download(book, viewer, url, std::nullopt, true);
    }
    EXPECT_EQ(viewer.revealed, (std::vector<std::string> { downloads + "/report.pdf", downloads + "/report (1).pdf" }));
    EXPECT_TRUE(book.entries.empty());
}

// Paths are in a fresh folder that holds one file, "saved.txt".
struct FinishedCase {
    const char* name;
    std::optional<std::string> remembered; // the requested event's destination, if there was one
    std::optional<std::string> event_path;
    bool success;
    bool revealed;

    friend void PrintTo(const FinishedCase& c, std::ostream* os)
    {
        *os << (c.success ? "succeeded" : "failed") << ", remembered " << testing::PrintToString(c.remembered)
            << ", path in the event " << testing::PrintToString(c.event_path);
    }
};

class DownloadFinished : public testing::TestWithParam<FinishedCase> { };

TEST_P(DownloadFinished, RevealsOnlyASucceededFileThatIsThere)
{
    const FinishedCase& c = GetParam();
    fake::TemporaryDirectory dir;
    std::string saved = dir / "saved.txt";
    create_file(saved);
    fake::FakeFileViewer viewer;
    policy::DownloadBook book;
    const std::string url = "https://staff.example/download";
    if (c.remembered) {
        policy::record_download(book, url, dir / *c.remembered);
    }
    std::optional<std::string> event_path;
    if (c.event_path)
        event_path = dir / *c.event_path;
    reveal_finished_download(book, viewer, url, event_path, c.success);
    EXPECT_EQ(viewer.revealed,
              c.revealed ? std::vector<std::string> { canonical(saved) } : std::vector<std::string> {});
    EXPECT_TRUE(book.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadFinished,
    testing::Values(FinishedCase { "succeeded_remembered", "saved.txt", std::nullopt, true, true },
                    FinishedCase { "succeeded_path_in_the_event", std::nullopt, "saved.txt", true, true },
                    FinishedCase { "the_events_path_wins", "gone.txt", "saved.txt", true, true },
                    FinishedCase { "failed", "saved.txt", std::nullopt, false, false },
                    FinishedCase { "failed_path_in_the_event", "saved.txt", "saved.txt", false, false },
                    FinishedCase { "no_destination_known", std::nullopt, std::nullopt, true, false },
                    FinishedCase { "file_removed_before_the_end", "removed.txt", std::nullopt, true, false },
                    FinishedCase { "folder_on_the_way_missing", "no-such-dir/saved.txt", std::nullopt, true, false }),
    fake::CaseName {});

// The server refused the download: what the web view saved is the server's answer, which goes.
TEST(DownloadFiles, RemovesWhatARefusedDownloadSavedAndShowsNothing)
{
    fake::TemporaryDirectory dir;
    fake::FakeFileViewer viewer;
    policy::DownloadBook book;
    const std::string url = "https://staff.example/files/secret.pdf";
    const std::string saved = dir / "secret.pdf";
    policy::record_download(book, url, saved);
    create_file(saved, "Forbidden");

    finish_download(book, viewer, url, std::nullopt, true, 403);

    EXPECT_EQ(content_of(saved), "<missing>");
    EXPECT_TRUE(viewer.revealed.empty());
    EXPECT_TRUE(book.entries.empty());
}

TEST(DownloadFiles, LeavesALinkInARefusedDownloadsPlace)
{
    fake::TemporaryDirectory dir;
    fake::FakeFileViewer viewer;
    policy::DownloadBook book;
    const std::string url = "https://staff.example/files/secret.pdf";
    const std::string other = dir / "other.txt";
    const std::string saved = dir / "secret.pdf";
    create_file(other, "kept");
    ASSERT_EQ(::symlink(other.c_str(), saved.c_str()), 0);
    policy::record_download(book, url, saved);

    finish_download(book, viewer, url, std::nullopt, true, 500);

    EXPECT_EQ(content_of(other), "kept");
    EXPECT_EQ(content_of(saved), "kept");
}

TEST(DownloadFiles, ShowsADownloadTheServerAnsweredWell)
{
    fake::TemporaryDirectory dir;
    fake::FakeFileViewer viewer;
    policy::DownloadBook book;
    const std::string url = "https://staff.example/files/report.pdf";
    const std::string saved = dir / "report.pdf";
    policy::record_download(book, url, saved);
    create_file(saved, "%PDF");

    finish_download(book, viewer, url, std::nullopt, true, 200);

    EXPECT_EQ(viewer.revealed, std::vector<std::string> { canonical(saved) });
    EXPECT_EQ(content_of(saved), "%PDF");
}

using Offer = platform::DownloadIndication::Offer::Kind;

// An offer chosen in an ended download's row, for a file in a fresh folder.
struct OfferCase {
    const char* name;
    Offer offer;
    const char* file;                  // made in the folder unless it names "missing"
    std::vector<std::string> launched; // the launcher's arguments after its command, {uri} for the file's
    bool revealed;
    std::vector<std::string> downloaded;

    friend void PrintTo(const OfferCase& c, std::ostream* os)
    {
        *os << "offer " << static_cast<int>(c.offer) << " for " << c.file;
    }
};

class DownloadOffer : public testing::TestWithParam<OfferCase> { };

TEST_P(DownloadOffer, OpensShowsOrDownloadsAgainAsChosen)
{
    const OfferCase& c = GetParam();
    fake::TemporaryDirectory dir;
    fake::FakePlatform platform;
    platform::WindowOptions options;
    options.label = "main";
    ASSERT_TRUE(platform.shell.create_window(std::move(options)));
    fake::FakeWindow& window = *platform.shell.find_fake_window("main");
    const std::string file = dir / c.file;
    if (std::string(c.file) != "missing")
        create_file(file);
    const std::string url = "https://staff.example/files/report.pdf";

    carry_out_download_offer(platform.launcher, platform.file_viewer, c.offer, url, file, window);

    std::vector<std::vector<std::string>> launched;
    if (!c.launched.empty()) {
        g_autofree char* uri = g_filename_to_uri(canonical(file).c_str(), nullptr, nullptr);
        std::vector<std::string> argv { "/usr/bin/gio", "open" };
        for (const auto& argument : c.launched)
            argv.push_back(argument == "{uri}" ? std::string(uri) : argument);
        launched.push_back(argv);
    }
    EXPECT_EQ(platform.launcher.runs, launched);
    EXPECT_EQ(platform.file_viewer.revealed,
              c.revealed ? std::vector<std::string> { canonical(file) } : std::vector<std::string> {});
    EXPECT_EQ(window.downloads, c.downloaded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadOffer,
    testing::Values(
        OfferCase { "open", Offer::Open, "report (1).pdf", { "--", "{uri}" }, false, {} },
        OfferCase { "show_in_folder", Offer::ShowInFolder, "report.pdf", {}, true, {} },
        OfferCase { "try_again", Offer::TryAgain, "missing", {}, false, { "https://staff.example/files/report.pdf" } },
        // A file gone from its place is neither opened nor shown.
        OfferCase { "open_a_file_gone", Offer::Open, "missing", {}, false, {} },
        OfferCase { "show_a_file_gone", Offer::ShowInFolder, "missing", {}, false, {} },
        // Opening a program would run it, whatever the row offered.
        OfferCase { "open_a_desktop_entry", Offer::Open, "report.desktop", {}, false, {} }),
    fake::CaseName {});

TEST(DownloadFiles, TwoDownloadsOfOneAddressShareOneEntry)
{
    fake::TemporaryDirectory dir;
    fake::FakeFileViewer viewer;
    policy::DownloadBook book;
    const std::string url = "https://staff.example/export.csv";
    std::string first = dir / "export.csv";
    std::string second = dir / "export (1).csv";
    create_file(first);
    create_file(second);

    policy::record_download(book, url, first);
    policy::record_download(book, url, second);
    EXPECT_EQ(book.entries, (std::map<std::string, std::string> { { url, second } }));

    // The first to finish takes the entry, which by then names the second file.
    reveal_finished_download(book, viewer, url, std::nullopt, true);
    EXPECT_EQ(viewer.revealed, std::vector<std::string> { canonical(second) });
    // The second finds no entry and, with no path of its own, shows nothing.
    reveal_finished_download(book, viewer, url, std::nullopt, true);
    EXPECT_EQ(viewer.revealed, std::vector<std::string> { canonical(second) });
}

TEST(DownloadFiles, AnswersEachStartedDownloadWithAReservedDestinationItRemembers)
{
    fake::TemporaryDirectory dir;
    policy::DownloadBook book;
    const std::string first = "https://staff.example/files/report.pdf";
    const std::string second = "https://staff.example/files/report.pdf?v=2";

    EXPECT_EQ(reserve_download_destination(book, dir.path(), first, "report.pdf"), dir / "report.pdf");
    EXPECT_EQ(reserve_download_destination(book, dir.path(), second, "../report.pdf"), dir / "report (1).pdf");
    // Each name is taken by an empty file that the download may write over, and nothing else is.
    EXPECT_EQ(content_of(dir / "report.pdf"), "");
    EXPECT_EQ(content_of(dir / "report (1).pdf"), "");
    EXPECT_EQ(
        book.entries,
        (std::map<std::string, std::string> { { first, dir / "report.pdf" }, { second, dir / "report (1).pdf" } }));

    // With no name to be had, the download is refused and the book is left as it was.
    EXPECT_EQ(reserve_download_destination(book, dir / "no-such-dir", "https://staff.example/x", "x.txt"),
              std::nullopt);
    EXPECT_EQ(book.entries.size(), 2u);
}

struct ProposalCase {
    const char* name;
    std::vector<std::string> existing;
    std::string suggested;
    std::string proposed;

    friend void PrintTo(const ProposalCase& c, std::ostream* os)
    {
        *os << "suggested " << testing::PrintToString(c.suggested) << " beside " << testing::PrintToString(c.existing);
    }
};

class DownloadProposal : public testing::TestWithParam<ProposalCase> { };

TEST_P(DownloadProposal, ProposesTheFirstFreeNameAndReservesIt)
{
    const ProposalCase& c = GetParam();
    fake::TemporaryDirectory dir;
    for (const auto& name : c.existing)
        create_file(dir / name, "kept");

    std::string proposed = propose_download_destination(dir.path(), c.suggested).value_or("<none>");

    EXPECT_EQ(proposed, dir / c.proposed);
    EXPECT_EQ(content_of(proposed), "") << "the proposed name is reserved by an empty file";
    for (const auto& name : c.existing)
        EXPECT_EQ(content_of(dir / name), "kept") << name << " was changed";
}

INSTANTIATE_TEST_SUITE_P(
    Free, DownloadProposal,
    testing::Values(
        ProposalCase { "a_free_name", {}, "report.pdf", "report.pdf" },
        ProposalCase { "a_taken_name", { "report.pdf" }, "report.pdf", "report (1).pdf" },
        ProposalCase {
            "three_taken", { "report.pdf", "report (1).pdf", "report (2).pdf" }, "report.pdf", "report (3).pdf" },
        ProposalCase { "the_first_gap", { "report.pdf", "report (2).pdf" }, "report.pdf", "report (1).pdf" },
        ProposalCase { "a_double_extension", { "archive.tar.gz" }, "archive.tar.gz", "archive (1).tar.gz" },
        ProposalCase { "no_extension", { "README" }, "README", "README (1)" },
        ProposalCase { "a_dot_file", { ".profile" }, ".profile", " (1).profile" },
        ProposalCase { "a_trailing_dot", { "notes." }, "notes.", "notes (1)." }),
    fake::CaseName {});

// A suggestion is a file name only; anything that leads elsewhere is cut or replaced.
INSTANTIATE_TEST_SUITE_P(
    Cut, DownloadProposal,
    testing::Values(ProposalCase { "parent_folders", {}, "../../x", "x" },
                    ProposalCase { "an_absolute_path", {}, "/etc/passwd", "passwd" },
                    ProposalCase { "a_folder", {}, "a/b", "b" },
                    ProposalCase { "a_trailing_slash", {}, "a/", "download" },
                    ProposalCase { "empty", {}, "", "download" }, ProposalCase { "dot", {}, ".", "download" },
                    ProposalCase { "dot_dot", {}, "..", "download" }, ProposalCase { "the_root", {}, "/", "download" },
                    ProposalCase { "dot_dot_with_the_default_taken", { "download" }, "..", "download (1)" },
                    ProposalCase { "a_nul_before_a_path", {}, std::string("evil\0/../x", 10), "x" },
                    ProposalCase { "a_nul_inside_the_name", {}, std::string("a\0b", 3), "a_b" },
                    ProposalCase { "a_backslash_kept", {}, "back\\slash.txt", "back\\slash.txt" }),
    fake::CaseName {});

TEST(DownloadFiles, CountsADanglingLinkAsTaken)
{
    fake::TemporaryDirectory dir;
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "report.pdf").c_str()), 0);
    EXPECT_EQ(propose_download_destination(dir.path(), "report.pdf"), dir / "report (1).pdf");
    struct stat status { };
    EXPECT_NE(::stat((dir / "elsewhere").c_str(), &status), 0) << "the link's target was created";
}

TEST(DownloadFiles, CountsALinkInPlaceOfTheIntermediateNameAsTakenAndLeavesItsTargetAlone)
{
    fake::TemporaryDirectory dir;
    fake::TemporaryDirectory outside;
    create_file(outside / "wk.txt", "outside");
    ASSERT_EQ(::symlink((outside / "wk.txt").c_str(), (dir / "wk.txt.wkdownload").c_str()), 0);

    EXPECT_EQ(propose_download_destination(dir.path(), "wk.txt"), dir / "wk (1).txt");
    struct stat status { };
    EXPECT_NE(::lstat((dir / "wk (1).txt.wkdownload").c_str(), &status), 0) << "the intermediate name was taken";
    EXPECT_NE(::lstat((dir / "wk.txt").c_str(), &status), 0) << "the name whose intermediate was taken was kept";
    EXPECT_EQ(content_of(outside / "wk.txt"), "outside");
}

TEST(DownloadFiles, RevealsNoLinkLeftInPlaceOfTheFile)
{
    fake::TemporaryDirectory dir;
    fake::FakeFileViewer viewer;
    policy::DownloadBook book;
    create_file(dir / "elsewhere.txt", "outside");
    ASSERT_EQ(::symlink((dir / "elsewhere.txt").c_str(), (dir / "report.txt").c_str()), 0);
    reveal_finished_download(book, viewer, "https://site.example/report", dir / "report.txt", true);
    EXPECT_TRUE(viewer.revealed.empty());
}

TEST(DownloadFiles, SavesALongNameShortenedAndNumbersItsSecondCopy)
{
    fake::TemporaryDirectory dir;
    const std::string name = std::string(251, 'a') + ".pdf";
    EXPECT_EQ(propose_download_destination(dir.path(), name), dir / (std::string(240, 'a') + ".pdf"));
    EXPECT_EQ(propose_download_destination(dir.path(), name), dir / (std::string(236, 'a') + " (1).pdf"));
}

// Holds the process's descriptors to those already open, so that opening any file fails with EMFILE, until
// it goes out of scope.
class NoFreeDescriptors {
public:
    NoFreeDescriptors()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        int lowest_free = ::dup(0);
        ::close(lowest_free);
        rlimit held = m_saved;
        held.rlim_cur = static_cast<rlim_t>(lowest_free);
        ::setrlimit(RLIMIT_NOFILE, &held);
    }
    ~NoFreeDescriptors() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }

private:
    rlimit m_saved {};
};

// The name asked for is taken each time, by a file the download must never write over. The folder is
// relative to a fresh folder that holds "downloads/report.pdf".
struct UnreservedCase {
    const char* name;
    std::string folder;
    bool without_descriptors;

    friend void PrintTo(const UnreservedCase& c, std::ostream* os)
    {
        *os << "in " << testing::PrintToString(c.folder) << (c.without_descriptors ? " with no descriptor left" : "");
    }
};

class DownloadUnreserved : public testing::TestWithParam<UnreservedCase> { };

TEST_P(DownloadUnreserved, ReservesNoNameWhenTheFailureIsNotATakenName)
{
    const UnreservedCase& c = GetParam();
    fake::TemporaryDirectory dir;
    ASSERT_EQ(::mkdir((dir / "downloads").c_str(), 0700), 0);
    create_file(dir / "downloads/report.pdf", "kept");
    std::optional<std::string> proposed;
    {
        std::optional<NoFreeDescriptors> held;
        if (c.without_descriptors)
            held.emplace();
        proposed = propose_download_destination(dir / c.folder, "report.pdf");
    }
    EXPECT_EQ(proposed, std::nullopt);
    EXPECT_EQ(content_of(dir / "downloads/report.pdf"), "kept");
    std::vector<std::string> names;
    GDir* folder = g_dir_open((dir / "downloads").c_str(), 0, nullptr);
    while (const char* name = g_dir_read_name(folder))
        names.push_back(name);
    g_dir_close(folder);
    EXPECT_EQ(names, std::vector<std::string> { "report.pdf" }) << "a name was reserved after all";
}

INSTANTIATE_TEST_SUITE_P(Cases, DownloadUnreserved,
                         testing::Values(UnreservedCase { "no_descriptor_left", "downloads", true },
                                         UnreservedCase { "a_folder_that_does_not_exist", "missing", false },
                                         UnreservedCase { "a_name_that_is_a_files", "downloads/report.pdf", false }),
                         fake::CaseName {});

TEST(GatheredReveals, ShowsTheFilesThatFinishWithinTheGatheringTimeInOneRequest)
{
    using std::chrono::milliseconds;
    fake::FakeShell shell;
    fake::FakeFileViewer viewer;
    GatheredReveals reveals(shell, viewer);
    const auto file = [](const std::string& name) { return "/home/ada/Downloads/" + name; };

    reveals.reveal_in_file_viewer({});
    EXPECT_TRUE(shell.later_delays().empty());
    // Forty files of a burst, one every 50 ms: longer than the gathering time in all, yet one request,
    // once no other has come for that time.
    for (int index = 0; index < 40; ++index) {
        reveals.reveal_in_file_viewer({ file("sheet-" + std::to_string(index) + ".txt") });
        shell.pass_time(milliseconds(50));
    }
    shell.pass_time(policy::reveal_gathering_time - milliseconds(60));
    EXPECT_TRUE(viewer.calls.empty());
    shell.pass_time(milliseconds(20));
    ASSERT_EQ(viewer.calls.size(), 1u);
    EXPECT_EQ(viewer.calls[0].size(), 40u);
    EXPECT_EQ(viewer.calls[0].front(), file("sheet-0.txt"));

    // A file that finishes later is a request of its own.
    reveals.reveal_in_file_viewer({ file("later.pdf") });
    shell.pass_time(policy::reveal_gathering_limit);
    ASSERT_EQ(viewer.calls.size(), 2u);
    EXPECT_EQ(viewer.calls.back(), std::vector<std::string> { file("later.pdf") });

    // Files that never stop coming are shown at the limit, the first having waited no longer.
    const auto gap = policy::reveal_gathering_time - milliseconds(100);
    int shown = 0;
    for (milliseconds waited {}; waited < policy::reveal_gathering_limit; waited += gap) {
        reveals.reveal_in_file_viewer({ file("stream-" + std::to_string(shown++) + ".txt") });
        shell.pass_time(gap);
    }
    ASSERT_EQ(viewer.calls.size(), 3u);
    EXPECT_EQ(viewer.calls.back().size(), static_cast<std::size_t>(shown));
    shell.pass_time(policy::reveal_gathering_limit);
    EXPECT_EQ(viewer.calls.size(), 3u);
}

} // namespace
} // namespace kavetta::app
