/*
 * Checks how the viewer reveals files: it first asks for them to be shown by their URIs, and opens
 * their folders with a command only if that request fails. The test passes in a function that
 * records the request and keeps its answer callback, so the test itself decides when and how the
 * request ends. A fake launcher records the commands, which are compared after the answer.
 */
#include "platform/desktop/freedesktop_file_viewer.h"

#include "fake/case_name.h"
#include "fake/fake_platform.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavetta::platform::desktop {
namespace {

using Runs = std::vector<std::vector<std::string>>;

struct RevealCase {
    std::string_view name;
    std::vector<std::string> paths;
    bool file_manager_answers;
    std::vector<std::string> shown_uris;
    // Each inner list is one command, the program first and then its arguments. It stays empty in
    // the rows where the file manager answers.
    Runs launcher_runs;

    friend void PrintTo(const RevealCase& c, std::ostream* os)
    {
        *os << testing::PrintToString(c.paths)
            << (c.file_manager_answers ? ", the file manager answers" : ", none does");
    }
};

class FreedesktopFileViewerReveal : public testing::TestWithParam<RevealCase> { };

TEST_P(FreedesktopFileViewerReveal, ShowsAllFilesInOneRequestAndOpensEachFolderOnceWhenNoFileManagerAnswers)
{
    const auto& c = GetParam();
    fake::FakeLauncher launcher;
    // Keeps a list of requests, not just the last one, so that a request for each file would fail
    // the comparison: a.pdf and b.pdf must arrive as one entry with two URIs.
    std::vector<std::vector<std::string>> asked;
    ShowItemsAnswer answer;
    // The function captures asked and answer by reference. Both are declared before the viewer and
    // so are destroyed after it.
    FreedesktopFileViewer viewer(launcher, [&](const std::vector<std::string>& uris, ShowItemsAnswer answered) {
        asked.push_back(uris);
        // Storing the callback without calling it leaves the request pending when
        // reveal_in_file_viewer returns, which lets the test look at the launcher in between.
        answer = std::move(answered);
    });
    viewer.reveal_in_file_viewer(c.paths);
    EXPECT_EQ(asked, std::vector<std::vector<std::string>> { c.shown_uris });
    // Nothing more happens until the file manager answers.
    EXPECT_TRUE(launcher.runs.empty());
    // Ends the test here if no callback was stored, since the calls below need one.
    ASSERT_TRUE(answer);
    // An empty value stands for success and must leave the launcher idle. An Error makes the
    // viewer fall back to the folders, and the commands must be recorded before the call returns,
    // because they are compared straight after it.
    if (c.file_manager_answers)
        answer({});
    else
        answer(base::Error { "The name org.freedesktop.FileManager1 was not provided by any .service files" });
    EXPECT_EQ(launcher.runs, c.launcher_runs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreedesktopFileViewerReveal,
    testing::Values(RevealCase { "file_manager_answers",
                                 { "/home/staff/Downloads/report.pdf" },
                                 true,
                                 { "file:///home/staff/Downloads/report.pdf" },
                                 {} },
                    RevealCase { "no_file_manager",
                                 { "/home/staff/Downloads/report.pdf" },
                                 false,
                                 { "file:///home/staff/Downloads/report.pdf" },
                                 { { "/usr/bin/gio", "open", "--", "file:///home/staff/Downloads" } } },
                    RevealCase { "no_file_manager_for_a_name_to_escape",
                                 { "/home/staff/My Files/r\u00e9sum\u00e9 #1.pdf" },
                                 false,
                                 { "file:///home/staff/My%20Files/r%C3%A9sum%C3%A9%20%231.pdf" },
                                 { { "/usr/bin/gio", "open", "--", "file:///home/staff/My%20Files" } } },
                    RevealCase { "no_file_manager_for_a_file_at_the_root",
                                 { "/report.pdf" },
                                 false,
                                 { "file:///report.pdf" },
                                 { { "/usr/bin/gio", "open", "--", "file:///" } } },
                    RevealCase { "several_files_in_one_request",
                                 { "/home/staff/Downloads/a.pdf", "/home/staff/Downloads/b.pdf" },
                                 true,
                                 { "file:///home/staff/Downloads/a.pdf", "file:///home/staff/Downloads/b.pdf" },
                                 {} },
                    RevealCase {
                        "no_file_manager_opens_each_folder_once",
                        { "/home/staff/Downloads/a.pdf", "/home/staff/Downloads/b.pdf", "/home/staff/Other/c.pdf" },
                        false,
                        { "file:///home/staff/Downloads/a.pdf", "file:///home/staff/Downloads/b.pdf",
                          "file:///home/staff/Other/c.pdf" },
                        { { "/usr/bin/gio", "open", "--", "file:///home/staff/Downloads" },
                          { "/usr/bin/gio", "open", "--", "file:///home/staff/Other" } } }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::platform::desktop
