#include "app/carry_out.h"
#include "policy/hand_off.h"

#include "fake/case_name.h"
#include "fake/fake_platform.h"
#include "fake/temporary_directory.h"
#include "platform/linux/freedesktop_file_viewer.h"
#include "platform/linux/process_launcher.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kavetta {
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
    auto address = Url::parse(c.address);
    ASSERT_TRUE(address);
    hand_off(platform.app, *address);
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
    platform.launcher.failure = Error { "Launcher /usr/bin/gio open -- tel:1 failed with 1" };
    auto address = Url::parse("tel:1");
    ASSERT_TRUE(address);
    hand_off(platform.app, *address);
    EXPECT_EQ(platform.launcher.runs, (Runs { { "/usr/bin/gio", "open", "--", "tel:1" } }));
}

TEST(ProcessLauncher, ReportsHowTheProgramEnded)
{
    struct Case {
        std::vector<std::string> argv;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        { { "/bin/true" }, std::nullopt },
        { { "/bin/sh", "-c", "exit 0" }, std::nullopt },
        { { "/bin/false" }, "Launcher /bin/false failed with 1" },
        { { "/bin/sh", "-c", "exit 7" }, "Launcher /bin/sh -c exit 7 failed with 7" },
        { { "/bin/sh", "-c", "kill -9 $$" }, "Launcher /bin/sh -c kill -9 $$ failed with signal 9" },
        { { "/nonexistent/launcher", "--", "https://x/" },
          "Launcher /nonexistent/launcher -- https://x/ could not start: No such file or directory" },
        // Not looked up on the search path, and never run through a shell.
        { { "true" }, "Launcher true could not start: No such file or directory" },
        { {}, "Launcher has no program to start" },
    };
    for (const auto& c : cases) {
        ProcessLauncher launcher;
        auto result = launcher.run_and_wait(c.argv);
        if (c.error) {
            ASSERT_FALSE(result) << c.argv.size();
            EXPECT_EQ(result.error().description, *c.error);
        } else {
            EXPECT_TRUE(result) << result.error().description;
        }
    }
}

TEST(ProcessLauncher, StartsTheProgramWithNullStreamsAndNoInheritedDescriptors)
{
    fake::TemporaryDirectory dir;
    // A descriptor without close-on-exec, as a library might leave one open.
    int leaked = ::open((dir / "open-file").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(leaked, 3);
    std::string script = "for fd in 0 1 2; do [ \"$(readlink /proc/$$/fd/$fd)\" = /dev/null ] || exit 3; done; "
                         "[ -e /proc/$$/fd/"
        + std::to_string(leaked) + " ] && exit 4; exit 0";
    ProcessLauncher launcher;
    auto result = launcher.run_and_wait({ "/bin/sh", "-c", script });
    ::close(leaked);
    EXPECT_TRUE(result) << result.error().description;
}

TEST(ProcessLauncher, PassesTheAddressAsOneArgument)
{
    fake::TemporaryDirectory dir;
    std::string out = dir / "argv";
    std::string address = "https://elsewhere.example/a%20b?x=1&y=$(touch /tmp/never)#z";
    ProcessLauncher launcher;
    auto result = launcher.run_and_wait(
        { "/bin/sh", "-c", "[ $# -eq 2 ] && printf %s \"$2\" > \"$1\"", "sh", out, address });
    ASSERT_TRUE(result) << result.error().description;
    g_autofree char* written = nullptr;
    ASSERT_TRUE(g_file_get_contents(out.c_str(), &written, nullptr, nullptr));
    EXPECT_EQ(std::string(written), address);
}

TEST(ProcessLauncher, LaunchedProgramsSeeNoVariableTheProgramSetForItself)
{
    // A variable the user set stays theirs, for launched programs too; one the program set for itself
    // (and only that one: a longer name with the same start is another variable) never reaches them.
    ::setenv("KAVETTA_TEST_USERS_OWN", "user", 1);
    platform::set_own_environment_variable("KAVETTA_TEST_USERS_OWN", "program");
    platform::set_own_environment_variable("KAVETTA_TEST_TUNING", "1");
    ::setenv("KAVETTA_TEST_TUNING_MORE", "kept", 1);
    EXPECT_STREQ(::getenv("KAVETTA_TEST_USERS_OWN"), "user");
    EXPECT_STREQ(::getenv("KAVETTA_TEST_TUNING"), "1") << "the program itself runs with its variable";

    ProcessLauncher launcher;
    auto result = launcher.run_and_wait({ "/bin/sh", "-c",
                                          "[ \"${KAVETTA_TEST_TUNING-unset}\" = unset ] || exit 3; "
                                          "[ \"$KAVETTA_TEST_USERS_OWN\" = user ] || exit 4; "
                                          "[ \"$KAVETTA_TEST_TUNING_MORE\" = kept ] || exit 5; exit 0" });
    EXPECT_TRUE(result) << result.error().description;
    ::unsetenv("KAVETTA_TEST_USERS_OWN");
    ::unsetenv("KAVETTA_TEST_TUNING_MORE");
}

TEST(FreedesktopFileViewer, OpensTheFolderWhenNoFileManagerAnswers)
{
    struct Case {
        const char* path;
        bool file_manager_answers;
        const char* shown_uri;
        Runs launcher_runs;
    };
    const Case cases[] = {
        { "/home/staff/Downloads/report.pdf", true, "file:///home/staff/Downloads/report.pdf", {} },
        { "/home/staff/Downloads/report.pdf",
          false,
          "file:///home/staff/Downloads/report.pdf",
          { { "/usr/bin/gio", "open", "--", "file:///home/staff/Downloads" } } },
        { "/home/staff/My Files/r\u00e9sum\u00e9 #1.pdf",
          false,
          "file:///home/staff/My%20Files/r%C3%A9sum%C3%A9%20%231.pdf",
          { { "/usr/bin/gio", "open", "--", "file:///home/staff/My%20Files" } } },
        { "/report.pdf", false, "file:///report.pdf", { { "/usr/bin/gio", "open", "--", "file:///" } } },
    };
    for (const auto& c : cases) {
        fake::FakeLauncher launcher;
        std::vector<std::string> asked;
        ShowItemsAnswer answer;
        FreedesktopFileViewer viewer(launcher, [&](const std::string& uri, ShowItemsAnswer answered) {
            asked.push_back(uri);
            answer = std::move(answered);
        });
        viewer.reveal_in_file_viewer(c.path);
        EXPECT_EQ(asked, std::vector<std::string> { c.shown_uri }) << c.path;
        // Nothing more happens until the file manager answers.
        EXPECT_TRUE(launcher.runs.empty()) << c.path;
        ASSERT_TRUE(answer) << c.path;
        if (c.file_manager_answers)
            answer({});
        else
            answer(Error { "The name org.freedesktop.FileManager1 was not provided by any .service files" });
        EXPECT_EQ(launcher.runs, c.launcher_runs) << c.path;
    }
}

} // namespace
} // namespace kavetta
