/*
 * Checks which arguments make the program answer with text instead of starting as usual, and what
 * that text says. The table runs argument lists through answer_command_line with the program's own
 * settings and sorts the outcome into nothing, help or version. The last test changes the
 * settings, to show that names, version and sites in the answers come from them and are not fixed
 * in the text.
 */
#include "app/command_line.h"
#include "app/settings.h"

#include "fake/case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kavetta::app {
namespace {

using namespace std::string_view_literals;

enum class Asks { Nothing, Help, Version };

struct CommandLineCase {
    std::string_view name;
    std::vector<std::string_view> arguments;
    Asks asks;
};

class CommandLine : public testing::TestWithParam<CommandLineCase> { };

// The answer is an optional: empty means that the arguments ask for nothing and the program goes
// on. Help is checked by its first line only, so the rest of its wording can change without
// touching the table, while the version text must match in full.
TEST_P(CommandLine, AnswersOnlyTheTwoOptionsAsWholeArguments)
{
    const auto& test = GetParam();
    auto answer = answer_command_line(app_settings, test.arguments);
    switch (test.asks) {
    // The message is evaluated only when the expectation fails, which is just when there is an
    // answer to read the text from.
    case Asks::Nothing: EXPECT_FALSE(answer) << answer->text; break;
    case Asks::Help:
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->text.starts_with("Usage: Kavetta [--help | --version]\n")) << answer->text;
        break;
    case Asks::Version:
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->text, "Kavetta 1.1.0\n");
        break;
    }
}

// The first of the two options decides, so "--version --help" gives the version and the reverse
// gives help. Arguments that are neither are passed over, even an empty one, until "--" ends the
// search. The case with a zero byte needs the sv suffix: it keeps all eight characters, where a
// plain literal would shrink to "--help" and be answered.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(CommandLineCase { "no_arguments", {}, Asks::Nothing },
                    CommandLineCase {
                        "other_arguments", { "https://staff.example.org/", "file.txt", "-" }, Asks::Nothing },
                    CommandLineCase { "help", { "--help" }, Asks::Help },
                    CommandLineCase { "version", { "--version" }, Asks::Version },
                    CommandLineCase { "help_after_other_arguments", { "file.txt", "--help", "x" }, Asks::Help },
                    CommandLineCase { "version_before_help", { "--version", "--help" }, Asks::Version },
                    CommandLineCase { "help_before_version", { "--help", "--version" }, Asks::Help },
                    CommandLineCase { "before_the_end_of_options", { "--version", "--" }, Asks::Version },
                    CommandLineCase { "after_the_end_of_options", { "--", "--help", "--version" }, Asks::Nothing },
                    CommandLineCase { "short_h_keeps_its_meaning", { "-h" }, Asks::Nothing },
                    CommandLineCase { "short_v_keeps_its_meaning", { "-v", "-V" }, Asks::Nothing },
                    CommandLineCase { "single_dash_word", { "-help" }, Asks::Nothing },
                    CommandLineCase { "with_a_value", { "--help=all", "--version=1" }, Asks::Nothing },
                    CommandLineCase { "abbreviated", { "--vers", "--he" }, Asks::Nothing },
                    CommandLineCase { "other_case", { "--HELP", "--Version" }, Asks::Nothing },
                    CommandLineCase { "trailing_space", { "--help " }, Asks::Nothing },
                    CommandLineCase { "embedded_nul", { "--help\0x"sv }, Asks::Nothing },
                    CommandLineCase { "empty_argument_first", { "", "--version" }, Asks::Version }),
    fake::CaseName());

// Works on a copy, so app_settings stays as it is for the other tests. The product name and the
// executable name differ here, which shows where each is used: the usage line has the executable,
// the version line the product.
TEST(CommandLineAnswer, NamesTheBuildsOwnProgramVersionAndSites)
{
    platform::AppSettings settings = app_settings;
    settings.product_name = "Staff";
    settings.executable_name = "staff-window";
    settings.version = { 2, 0, 1, {}, {} };
    settings.primary_site = "https://staff.example.org/";
    settings.alternate_site = "https://intranet.example.org/";
    const std::string_view version[] = { "--version" };
    const std::string_view help[] = { "--help" };

    EXPECT_EQ(answer_command_line(settings, version)->text, "Staff 2.0.1\n");
    const std::string text = answer_command_line(settings, help)->text;
    EXPECT_TRUE(text.starts_with("Usage: staff-window [--help | --version]\n"
                                 "Staff shows the staff website in a window of its own.\n"
                                 "Site: https://staff.example.org/ (alternate: https://intranet.example.org/)\n"))
        << text;
    // The newline and two spaces in front tie the match to the option's own line in the list,
    // since the usage line also contains "--help".
    EXPECT_NE(text.find("\n  --help "), std::string::npos) << text;
    EXPECT_NE(text.find("\n  --version "), std::string::npos) << text;
}

} // namespace
} // namespace kavetta::app
