/*
 * Checks that to_gtk_accelerator turns shortcuts in the shell's syntax into GTK accelerator
 * strings, and that text outside that syntax yields no value. Two tables of cases feed one
 * parameterized test body: the first expects a string, the second std::nullopt. The cases share no
 * state, so their order is free, and a new spelling needs only a new row in the table that matches
 * its outcome.
 */
#include "platform/gtk/accelerator.h"

#include "fake/case_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace kavetta::platform::gtk {
namespace {

using namespace std::string_view_literals;

struct AcceleratorCase {
    // Googletest wants the generated names unique within a suite and made of ASCII letters, digits
    // and underscores, so a row's name keeps to that.
    std::string_view name;
    // A view, not a copy: the rows point at string literals, which outlive the run. A row built
    // from a temporary std::string would dangle by the time the test reads it.
    std::string_view text;
    // std::nullopt means the text must be refused; it differs from an empty string, which would
    // count as a result.
    std::optional<std::string> gtk;

    // Googletest finds this by argument-dependent lookup when it prints a parameter. PrintToString
    // quotes and escapes the text, so a trailing newline or a NUL stays visible in a failure.
    friend void PrintTo(const AcceleratorCase& c, std::ostream* os)
    {
        *os << testing::PrintToString(c.text) << " as " << testing::PrintToString(c.gtk);
    }
};

class GtkAccelerator : public testing::TestWithParam<AcceleratorCase> { };

TEST_P(GtkAccelerator, MapsTheShellSyntax)
{
    // The comparison is of exact text, so modifier order and key case count: "<Control><Shift>z"
    // would fail where "<Shift><Control>z" is expected.
    EXPECT_EQ(to_gtk_accelerator(GetParam().text), GetParam().gtk) << GetParam().text;
}

// Shift comes before Control in the result whichever is typed first, and a repeated modifier
// appears once. A letter comes out in lower case, since case alone must not imply Shift, while
// "f24" becomes "F24". The plus key is spelled "Plus" because "+" separates the parts.
INSTANTIATE_TEST_SUITE_P(
    Valid, GtkAccelerator,
    testing::Values(AcceleratorCase { "command_or_control_letter", "CmdOrCtrl+P", "<Control>p" },
                    AcceleratorCase { "command_or_control_other_letter", "CmdOrCtrl+R", "<Control>r" },
                    AcceleratorCase { "left_bracket", "CmdOrCtrl+[", "<Control>bracketleft" },
                    AcceleratorCase { "right_bracket", "CmdOrCtrl+]", "<Control>bracketright" },
                    AcceleratorCase { "shift_before_control", "CmdOrCtrl+Shift+Z", "<Shift><Control>z" },
                    AcceleratorCase { "modifiers_in_lower_case", "shift+cmdorctrl+z", "<Shift><Control>z" },
                    AcceleratorCase { "long_command_or_control", "CommandOrControl+Q", "<Control>q" },
                    AcceleratorCase { "control_digit", "Ctrl+0", "<Control>0" },
                    AcceleratorCase { "alt_function_key", "Alt+F4", "<Alt>F4" },
                    AcceleratorCase { "option_and_command", "Option+Cmd+H", "<Alt><Super>h" },
                    AcceleratorCase { "function_key_alone", "F11", "F11" },
                    AcceleratorCase { "highest_function_key_in_lower_case", "f24", "F24" },
                    AcceleratorCase { "letter_alone", "F", "f" },
                    AcceleratorCase { "plus_by_name", "CmdOrCtrl+Plus", "<Control>plus" },
                    AcceleratorCase { "minus", "CmdOrCtrl+-", "<Control>minus" },
                    AcceleratorCase { "page_down", "CmdOrCtrl+PageDown", "<Control>Page_Down" },
                    AcceleratorCase { "repeated_modifier", "Ctrl+Ctrl+W", "<Control>w" },
                    AcceleratorCase { "equals_sign", "CmdOrCtrl+=", "<Control>equal" },
                    AcceleratorCase { "keypad_plus", "CmdOrCtrl+numadd", "<Control>KP_Add" },
                    AcceleratorCase { "keypad_minus_in_other_case", "CmdOrCtrl+NumSub", "<Control>KP_Subtract" },
                    AcceleratorCase { "keypad_digit", "CmdOrCtrl+num0", "<Control>KP_0" },
                    AcceleratorCase { "alt_arrow", "Alt+Left", "<Alt>Left" },
                    AcceleratorCase { "question_mark", "CmdOrCtrl+?", "<Control>question" },
                    AcceleratorCase { "shift_function_key", "Shift+F5", "<Shift>F5" }),
    fake::CaseName {});

// Several rows sit just past a valid neighbour: "F25" follows "F24", and "num10" has one digit
// more than "num0". The NUL row needs the sv suffix: built from a plain pointer, the view would
// stop at the NUL and merely repeat the missing_key row.
INSTANTIATE_TEST_SUITE_P(Unparsable, GtkAccelerator,
                         testing::Values(AcceleratorCase { "empty", "", std::nullopt },
                                         // A role's presentation without a shortcut has a view of no text at all.
                                         AcceleratorCase { "no_text", std::string_view {}, std::nullopt },
                                         AcceleratorCase { "plus_sign_alone", "+", std::nullopt },
                                         AcceleratorCase { "missing_key", "CmdOrCtrl+", std::nullopt },
                                         AcceleratorCase { "doubled_plus_sign", "CmdOrCtrl++", std::nullopt },
                                         AcceleratorCase { "missing_modifier", "+P", std::nullopt },
                                         AcceleratorCase { "modifier_alone", "CmdOrCtrl", std::nullopt },
                                         AcceleratorCase { "modifiers_only", "CmdOrCtrl+Shift", std::nullopt },
                                         AcceleratorCase { "unknown_modifier", "Hyper+P", std::nullopt },
                                         AcceleratorCase { "unknown_key", "CmdOrCtrl+PP", std::nullopt },
                                         AcceleratorCase { "spaces_around_plus_sign", "CmdOrCtrl + P", std::nullopt },
                                         AcceleratorCase { "leading_space", " CmdOrCtrl+P", std::nullopt },
                                         AcceleratorCase { "trailing_newline", "CmdOrCtrl+P\n", std::nullopt },
                                         AcceleratorCase { "function_key_zero", "F0", std::nullopt },
                                         AcceleratorCase { "function_key_beyond_the_last", "F25", std::nullopt },
                                         AcceleratorCase { "function_key_with_leading_zero", "F01", std::nullopt },
                                         AcceleratorCase { "function_key_with_trailing_letter", "F1x", std::nullopt },
                                         AcceleratorCase { "negative_function_key", "F-1", std::nullopt },
                                         AcceleratorCase { "letter_beyond_ascii", "CmdOrCtrl+\xC3\xA9", std::nullopt },
                                         AcceleratorCase { "nul_key", "CmdOrCtrl+\0"sv, std::nullopt },
                                         AcceleratorCase { "gtk_syntax", "<Control>p", std::nullopt },
                                         AcceleratorCase { "less_than_sign", "CmdOrCtrl+<", std::nullopt },
                                         AcceleratorCase { "keypad_digit_beyond_nine", "num10", std::nullopt }),
                         fake::CaseName {});

} // namespace
} // namespace kavetta::platform::gtk
