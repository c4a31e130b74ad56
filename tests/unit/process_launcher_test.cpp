#include "platform/desktop/process_launcher.h"

#include "fake/case_name.h"
#include "fake/temporary_directory.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kavetta::platform::desktop {
namespace {

struct EndCase {
    std::string_view name;
    std::vector<std::string> argv;
    // Empty when the run should succeed; otherwise the exact description, compared word for word.
    std::optional<std::string> error;

    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << testing::PrintToString(c.argv); }
};

// Starts the program and runs the main loop until the launcher tells how it ended, which it does from
// the loop once the program has exited.
base::Result<void> run(const std::vector<std::string>& argv)
{
    ProcessLauncher launcher;
    std::optional<base::Result<void>> outcome;
    launcher.start(argv, [&outcome](const base::Result<void>& ended) { outcome = ended; });
    while (!outcome)
        g_main_context_iteration(nullptr, TRUE);
    return *outcome;
}

class ProcessLauncherEnd : public testing::TestWithParam<EndCase> { };

TEST_P(ProcessLauncherEnd, ReportsHowTheProgramEnded)
{
    const auto& c = GetParam();
    auto result = run(c.argv);
    if (c.error) {
        ASSERT_FALSE(result) << c.argv.size();
        EXPECT_EQ(result.error().description, *c.error);
    } else {
        EXPECT_TRUE(result) << result.error().description;
    }
}

INSTANTIATE_TEST_SUITE_P(Succeeded, ProcessLauncherEnd,
                         testing::Values(EndCase { "true", { "/bin/true" }, std::nullopt },
                                         EndCase {
                                             "shell_exiting_with_zero", { "/bin/sh", "-c", "exit 0" }, std::nullopt }),
                         fake::CaseName {});

// The description joins the arguments with single spaces and adds no quotes, so "exit 7" appears
// bare. An exit code, a signal and a failed start are worded differently: the shell that kills
// itself gives "signal 9", not an exit code.
INSTANTIATE_TEST_SUITE_P(
    Failed, ProcessLauncherEnd,
    testing::Values(
        EndCase { "false", { "/bin/false" }, "Launcher /bin/false failed with 1" },
        EndCase {
            "shell_exiting_with_seven", { "/bin/sh", "-c", "exit 7" }, "Launcher /bin/sh -c exit 7 failed with 7" },
        EndCase { "killed_by_a_signal",
                  { "/bin/sh", "-c", "kill -9 $$" },
                  "Launcher /bin/sh -c kill -9 $$ failed with signal 9" },
        EndCase { "missing_program",
                  { "/nonexistent/launcher", "--", "https://x/" },
                  "Launcher /nonexistent/launcher -- https://x/ could not start: No such file or directory" },
        // Not looked up on the search path, and never run through a shell.
        EndCase { "name_without_a_path", { "true" }, "Launcher true could not start: No such file or directory" },
        EndCase { "no_program", {}, "Launcher has no program to start" }),
    fake::CaseName {});

TEST(ProcessLauncher, StartsTheProgramWithNullStreamsAndNoInheritedDescriptors)
{
    fake::TemporaryDirectory dir;
    // A descriptor without close-on-exec, as a library might leave one open.
    int leaked = ::open((dir / "open-file").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(leaked, 3);
    std::string script = "for fd in 0 1 2; do [ \"$(readlink /proc/$$/fd/$fd)\" = /dev/null ] || exit 3; done; "
                         "[ -e /proc/$$/fd/"
        + std::to_string(leaked) + " ] && exit 4; exit 0";
    auto result = run({ "/bin/sh", "-c", script });
    ::close(leaked);
    EXPECT_TRUE(result) << result.error().description;
}

TEST(ProcessLauncher, PassesTheAddressAsOneArgument)
{
    fake::TemporaryDirectory dir;
    std::string out = dir / "argv";
    std::string address = "https://elsewhere.example/a%20b?x=1&y=$(touch /tmp/never)#z";
    auto result = run({ "/bin/sh", "-c", "[ $# -eq 2 ] && printf %s \"$2\" > \"$1\"", "sh", out, address });
    ASSERT_TRUE(result) << result.error().description;
    g_autofree char* written = nullptr;
    ASSERT_TRUE(g_file_get_contents(out.c_str(), &written, nullptr, nullptr));
    EXPECT_EQ(std::string(written), address);
}

TEST(ProcessLauncher, ReturnsBeforeTheProgramEnds)
{
    // The program waits for a writer on the pipe, which comes only after the start has returned: a
    // launcher that waited for the exit would never return.
    fake::TemporaryDirectory dir;
    std::string pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ProcessLauncher launcher;
    std::optional<base::Result<void>> outcome;
    launcher.start({ "/bin/sh", "-c", "read line < \"$1\" && [ \"$line\" = go ]", "sh", pipe },
                   [&outcome](const base::Result<void>& ended) { outcome = ended; });
    ASSERT_FALSE(outcome);

    int writer = ::open(pipe.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "go\n", 3), 3);
    ::close(writer);
    while (!outcome)
        g_main_context_iteration(nullptr, TRUE);
    EXPECT_TRUE(*outcome) << outcome->error().description;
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

    auto result = run({ "/bin/sh", "-c",
                        "[ \"${KAVETTA_TEST_TUNING-unset}\" = unset ] || exit 3; "
                        "[ \"$KAVETTA_TEST_USERS_OWN\" = user ] || exit 4; "
                        "[ \"$KAVETTA_TEST_TUNING_MORE\" = kept ] || exit 5; exit 0" });
    EXPECT_TRUE(result) << result.error().description;
    ::unsetenv("KAVETTA_TEST_USERS_OWN");
    ::unsetenv("KAVETTA_TEST_TUNING_MORE");
}

} // namespace
} // namespace kavetta::platform::desktop
