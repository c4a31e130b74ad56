#include "app/bridge_script.h"

#include <gtest/gtest.h>

#include <string>

namespace kavetta {
namespace {

using namespace std::string_view_literals;

TEST(BridgeScript, IsTheFivePiecesJoined)
{
    EXPECT_EQ(bridge_script("1.1.0", "https://staff.kavetta.com/"),
              "Object.defineProperty(window, 'kavettaDesktop', { value: Object.freeze({ version: \"1.1.0\", "
              "site: \"https://staff.kavetta.com/\", moves: true }) });");
    EXPECT_EQ(bridge_script(version_text({ 2, 0, 0, "beta.1", "7" }), "https://staff.kavetta.net/"),
              "Object.defineProperty(window, 'kavettaDesktop', { value: Object.freeze({ version: \"2.0.0-beta.1+7\", "
              "site: \"https://staff.kavetta.net/\", moves: true }) });");
}

TEST(BridgeScript, VersionText)
{
    struct Case {
        SemanticVersion version;
        std::string_view text;
    };
    const Case cases[] {
        { { 1, 1, 0, {}, {} }, "1.1.0" },
        { { 2, 0, 0, "beta.1", "7" }, "2.0.0-beta.1+7" },
        { { 1, 0, 0, "rc.1", {} }, "1.0.0-rc.1" },
        { { 0, 0, 1, {}, "exp.sha.5114f85" }, "0.0.1+exp.sha.5114f85" },
        { { 18446744073709551615u, 10, 200, {}, {} }, "18446744073709551615.10.200" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(version_text(c.version), c.text);
}

TEST(BridgeScript, QuotedLiteral)
{
    struct Case {
        std::string_view text;
        std::string_view literal;
    };
    const Case cases[] {
        { "", R"("")" },
        { "1.1.0", R"("1.1.0")" },
        { "https://staff.kavetta.com/?q='x'", R"("https://staff.kavetta.com/?q='x'")" },
        { "say \"hi\"", R"("say \"hi\"")" },
        { "back\\slash", R"("back\\slash")" },
        { "\t\r\n", R"("\t\r\n")" },
        { "a\0b"sv, R"("a\0b")" },
        { "\0"sv, R"("\0")" },
        // "\0" before a digit would read as an octal escape.
        { "\0"
          "1"sv,
          R"("\u{0}1")" },
        { "\x01\x1b\x1f", R"("\u{1}\u{1b}\u{1f}")" },
        { "\x7f", R"("\u{7f}")" },
        { "\u0085\u009f", R"("\u{85}\u{9f}")" },
        { "a\u2028b\u2029c", R"("a\u{2028}b\u{2029}c")" },
        { "\u200e\u202e\u2066\ufeff", R"("\u{200e}\u{202e}\u{2066}\u{feff}")" },
        { "\U000e0001", R"("\u{e0001}")" },
        // Printable text beyond ASCII passes through unchanged.
        { "كافيتا café 😀 \u00a0 </script>", "\"كافيتا café 😀 \u00a0 </script>\"" },
        // Bytes that are not UTF-8 become U+FFFD, one for each.
        { "a\xff"
          "b",
          "\"a\uFFFDb\"" },
        { "\xe2\x82", "\"\uFFFD\uFFFD\"" },
        { "\xed\xa0\x80", "\"\uFFFD\uFFFD\uFFFD\"" },
        { "\xc0\xaf", "\"\uFFFD\uFFFD\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(quoted_literal(c.text), c.literal);
    }
}

} // namespace
} // namespace kavetta
