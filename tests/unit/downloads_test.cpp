#include "policy/downloads.h"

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

namespace kavetta {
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

TEST(Downloads, RevealsEachFinishedFileAndForgetsItsEntry)
{
    fake::TemporaryDirectory dir;
    std::string downloads = canonical(dir.path());
    fake::FakeFileViewer viewer;
    DownloadBook book;

    for (const char* url : { "https://staff.example/files/report.pdf", "https://staff.example/files/report.pdf?v=2" }) {
        std::string destination = propose_download_destination(downloads, "report.pdf").value();
        std::string proposed = destination;
        EXPECT_TRUE(on_download_requested(book, url, destination));
        EXPECT_EQ(destination, proposed) << "the destination is left as proposed";
        create_file(destination, url);
        EXPECT_TRUE(on_download_finished(book, viewer, url, std::nullopt, true));
    }
    EXPECT_EQ(viewer.revealed, (std::vector<std::string> { downloads + "/report.pdf", downloads + "/report (1).pdf" }));
    EXPECT_TRUE(book.entries.empty());
}

TEST(Downloads, ShowsNothingForAFailedOrVanishedDownload)
{
    fake::TemporaryDirectory dir;
    std::string saved = dir / "saved.txt";
    create_file(saved);
    struct Case {
        const char* name;
        std::optional<std::string> remembered; // the requested event's destination, if there was one
        std::optional<std::string> event_path;
        bool success;
        bool revealed;
    };
    const Case cases[] = {
        { "succeeded, remembered", saved, std::nullopt, true, true },
        { "succeeded, path in the event", std::nullopt, saved, true, true },
        { "the event's path wins", dir / "gone.txt", saved, true, true },
        { "failed", saved, std::nullopt, false, false },
        { "failed, path in the event", saved, saved, false, false },
        { "no destination known", std::nullopt, std::nullopt, true, false },
        { "file removed before the end", dir / "removed.txt", std::nullopt, true, false },
        { "folder on the way missing", dir / "no-such-dir/saved.txt", std::nullopt, true, false },
    };
    for (const auto& c : cases) {
        fake::FakeFileViewer viewer;
        DownloadBook book;
        const std::string url = "https://staff.example/download";
        if (c.remembered) {
            std::string destination = *c.remembered;
            on_download_requested(book, url, destination);
        }
        EXPECT_TRUE(on_download_finished(book, viewer, url, c.event_path, c.success)) << c.name;
        EXPECT_EQ(viewer.revealed,
                  c.revealed ? std::vector<std::string> { canonical(saved) } : std::vector<std::string> {})
            << c.name;
        EXPECT_TRUE(book.entries.empty()) << c.name;
    }
}

TEST(Downloads, TwoDownloadsOfOneAddressShareOneEntry)
{
    fake::TemporaryDirectory dir;
    fake::FakeFileViewer viewer;
    DownloadBook book;
    const std::string url = "https://staff.example/export.csv";
    std::string first = dir / "export.csv";
    std::string second = dir / "export (1).csv";
    create_file(first);
    create_file(second);

    on_download_requested(book, url, first);
    on_download_requested(book, url, second);
    EXPECT_EQ(book.entries, (std::map<std::string, std::string> { { url, second } }));

    // The first to finish takes the entry, which by then names the second file.
    on_download_finished(book, viewer, url, std::nullopt, true);
    EXPECT_EQ(viewer.revealed, std::vector<std::string> { canonical(second) });
    // The second finds no entry and, with no path of its own, shows nothing.
    on_download_finished(book, viewer, url, std::nullopt, true);
    EXPECT_EQ(viewer.revealed, std::vector<std::string> { canonical(second) });
}

TEST(Downloads, KeysEntriesByTheExactAddressText)
{
    DownloadBook book;
    fake::FakeFileViewer viewer;
    std::string a = "/tmp/a";
    std::string b = "/tmp/b";
    on_download_requested(book, "https://staff.example/a%20b", a);
    on_download_requested(book, "https://staff.example/a b", b);
    on_download_finished(book, viewer, "https://staff.example/A%20b", std::nullopt, false);
    EXPECT_EQ(book.entries,
              (std::map<std::string, std::string> { { "https://staff.example/a%20b", a },
                                                    { "https://staff.example/a b", b } }));
}

TEST(Downloads, AnswersEachStartedDownloadWithAReservedDestinationItRemembers)
{
    fake::TemporaryDirectory dir;
    DownloadBook book;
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

TEST(Downloads, ProposesTheFirstFreeNameAndReservesIt)
{
    struct Case {
        std::vector<std::string> existing;
        std::string suggested;
        std::string proposed;
    };
    const Case cases[] = {
        { {}, "report.pdf", "report.pdf" },
        { { "report.pdf" }, "report.pdf", "report (1).pdf" },
        { { "report.pdf", "report (1).pdf", "report (2).pdf" }, "report.pdf", "report (3).pdf" },
        { { "report.pdf", "report (2).pdf" }, "report.pdf", "report (1).pdf" },
        { { "archive.tar.gz" }, "archive.tar.gz", "archive (1).tar.gz" },
        { { "README" }, "README", "README (1)" },
        { { ".profile" }, ".profile", " (1).profile" },
        { { "notes." }, "notes.", "notes (1)." },
        // A suggestion is a file name only; anything that leads elsewhere is cut or replaced.
        { {}, "../../x", "x" },
        { {}, "/etc/passwd", "passwd" },
        { {}, "a/b", "b" },
        { {}, "a/", "download" },
        { {}, "", "download" },
        { {}, ".", "download" },
        { {}, "..", "download" },
        { {}, "/", "download" },
        { { "download" }, "..", "download (1)" },
        { {}, std::string("evil\0/../x", 10), "x" },
        { {}, std::string("a\0b", 3), "a_b" },
        { {}, "back\\slash.txt", "back\\slash.txt" },
    };
    for (const auto& c : cases) {
        fake::TemporaryDirectory dir;
        for (const auto& name : c.existing)
            create_file(dir / name, "kept");

        std::string proposed = propose_download_destination(dir.path(), c.suggested).value_or("<none>");

        EXPECT_EQ(proposed, dir / c.proposed) << "suggested \"" << c.suggested << "\"";
        EXPECT_EQ(content_of(proposed), "") << "the proposed name is reserved by an empty file";
        for (const auto& name : c.existing)
            EXPECT_EQ(content_of(dir / name), "kept") << name << " was changed";
    }
}

TEST(Downloads, CountsADanglingLinkAsTaken)
{
    fake::TemporaryDirectory dir;
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "report.pdf").c_str()), 0);
    EXPECT_EQ(propose_download_destination(dir.path(), "report.pdf"), dir / "report (1).pdf");
    struct stat status { };
    EXPECT_NE(::stat((dir / "elsewhere").c_str(), &status), 0) << "the link's target was created";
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

TEST(Downloads, ReservesNoNameWhenTheFailureIsNotATakenName)
{
    // The name asked for is taken each time, by a file the download must never write over.
    struct Case {
        const char* what;
        std::string folder;
        bool without_descriptors;
    };
    fake::TemporaryDirectory dir;
    ASSERT_EQ(::mkdir((dir / "downloads").c_str(), 0700), 0);
    create_file(dir / "downloads/report.pdf", "kept");
    const Case cases[] = {
        { "no descriptor left", dir / "downloads", true },
        { "a folder that does not exist", dir / "missing", false },
        { "a name that is a file's", dir / "downloads/report.pdf", false },
    };
    for (const auto& c : cases) {
        std::optional<std::string> proposed;
        {
            std::optional<NoFreeDescriptors> held;
            if (c.without_descriptors)
                held.emplace();
            proposed = propose_download_destination(c.folder, "report.pdf");
        }
        EXPECT_EQ(proposed, std::nullopt) << c.what;
        EXPECT_EQ(content_of(dir / "downloads/report.pdf"), "kept") << c.what;
    }
    auto listing = [&] {
        std::vector<std::string> names;
        GDir* folder = g_dir_open((dir / "downloads").c_str(), 0, nullptr);
        while (const char* name = g_dir_read_name(folder))
            names.push_back(name);
        g_dir_close(folder);
        return names;
    };
    EXPECT_EQ(listing(), std::vector<std::string> { "report.pdf" }) << "a name was reserved after all";
}

} // namespace
} // namespace kavetta
