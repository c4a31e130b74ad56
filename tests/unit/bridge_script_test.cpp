/*
 * Compares the script that announces the desktop program to a page, character for character, and
 * the quoting its two variable values need. The first test covers the whole script; the tables
 * after it cover quoted_literal alone, split into escaped characters, text that passes through,
 * and bytes that are not UTF-8. A change to the fixed wording breaks only the first test, a change
 * to the escaping chiefly the tables.
 */
#include "app/bridge_script.h"

#include "fake/case_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace kavetta::app {
namespace {

using namespace std::string_view_literals;

// The five pieces are the fixed text up to the version, the version as a quoted literal, the text
// between, the site as a quoted literal, and the fixed end.
TEST(BridgeScript, IsTheFivePiecesJoined)
{
    EXPECT_EQ(bridge_script("1.1.0", "https://staff.kavetta.com/"),
              "Object.defineProperty(window, 'kavettaDesktop', { value: Object.freeze({ version: \"1.1.0\", "
              "site: \"https://staff.kavetta.com/\", moves: true }) });");
    // The version comes from version_text here, so the test also shows that the "-" and "+" of a
    // full version reach the script unescaped.
    EXPECT_EQ(bridge_script(platform::version_text({ 2, 0, 0, "beta.1", "7" }), "https://staff.kavetta.net/"),
              "Object.defineProperty(window, 'kavettaDesktop', { value: Object.freeze({ version: \"2.0.0-beta.1+7\", "
              "site: \"https://staff.kavetta.net/\", moves: true }) });");
}

struct QuotedLiteralCase {
    std::string_view name;
    std::string_view text;
    std::string_view literal;

    // The text is printed as a string with its length kept, so a zero byte inside it does not cut
    // the message short.
    friend void PrintTo(const QuotedLiteralCase& c, std::ostream* os)
    {
        *os << testing::PrintToString(std::string(c.text));
    }
};

class BridgeScriptQuotedLiteral : public testing::TestWithParam<QuotedLiteralCase> { };

TEST_P(BridgeScriptQuotedLiteral, IsAScriptStringThatReadsBackAsTheText)
{
    EXPECT_EQ(quoted_literal(GetParam().text), GetParam().literal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BridgeScriptQuotedLiteral,
    testing::Values(QuotedLiteralCase { "empty", "", R"("")" }, QuotedLiteralCase { "version", "1.1.0", R"("1.1.0")" },
                    QuotedLiteralCase { "address_with_single_quotes", "https://staff.kavetta.com/?q='x'",
                                        R"("https://staff.kavetta.com/?q='x'")" },
                    QuotedLiteralCase { "double_quotes", "say \"hi\"", R"("say \"hi\"")" },
                    QuotedLiteralCase { "backslash", "back\\slash", R"("back\\slash")" },
                    QuotedLiteralCase { "tab_return_and_newline", "\t\r\n", R"("\t\r\n")" },
                    QuotedLiteralCase { "zero_byte_inside", "a\0b"sv, R"("a\0b")" },
                    QuotedLiteralCase { "zero_byte_alone", "\0"sv, R"("\0")" },
                    // "\0" before a digit would read as an octal escape.
                    QuotedLiteralCase { "zero_byte_before_a_digit",
                                        "\0"
                                        "1"sv,
                                        R"("\u{0}1")" },
                    QuotedLiteralCase { "control_characters", "\x01\x1b\x1f", R"("\u{1}\u{1b}\u{1f}")" },
                    QuotedLiteralCase { "delete", "\x7f", R"("\u{7f}")" },
                    QuotedLiteralCase { "c1_controls", "\u0085\u009f", R"("\u{85}\u{9f}")" },
                    QuotedLiteralCase { "line_and_paragraph_separators", "a\u2028b\u2029c",
                                        R"("a\u{2028}b\u{2029}c")" },
                    QuotedLiteralCase { "direction_marks_and_byte_order_mark", "\u200e\u202e\u2066\ufeff",
                                        R"("\u{200e}\u{202e}\u{2066}\u{feff}")" },
                    QuotedLiteralCase { "tag_character", "\U000e0001", R"("\u{e0001}")" }),
    fake::CaseName {});

// Printable text beyond ASCII passes through unchanged.
INSTANTIATE_TEST_SUITE_P(Printable, BridgeScriptQuotedLiteral,
                         testing::Values(QuotedLiteralCase { "beyond_ascii", "كافيتا café 😀 \u00a0 </script>",
                                                             "\"كافيتا café 😀 \u00a0 </script>\"" }),
                         fake::CaseName {});

// Bytes that are not UTF-8 become U+FFFD, one for each.
INSTANTIATE_TEST_SUITE_P(NotUtf8, BridgeScriptQuotedLiteral,
                         testing::Values(QuotedLiteralCase { "invalid_byte",
                                                             "a\xff"
                                                             "b",
                                                             "\"a\uFFFDb\"" },
                                         QuotedLiteralCase { "sequence_cut_short", "\xe2\x82", "\"\uFFFD\uFFFD\"" },
                                         QuotedLiteralCase { "surrogate", "\xed\xa0\x80", "\"\uFFFD\uFFFD\uFFFD\"" },
                                         QuotedLiteralCase { "overlong_encoding", "\xc0\xaf", "\"\uFFFD\uFFFD\"" }),
                         fake::CaseName {});

} // namespace
} // namespace kavetta::app
