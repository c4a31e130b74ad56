/*
 * Pins down the text forms behind the single-instance handover: the socket path made from an
 * application identifier, and the message that carries a working directory and arguments.
 * build_instance_message writes the directory, two zero bytes, and the arguments with one zero
 * byte between them; parse_instance_message takes that apart again. The builder replaces invalid
 * UTF-8 while the parser refuses it, so the tests cover both sides and then a round trip.
 */
#include "app/instance_message.h"

#include "fake/case_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace kavetta::app {
namespace {

using namespace std::string_literals;

struct SocketPathCase {
    std::string_view name;
    std::string_view app_id;
    std::string_view path;

    friend void PrintTo(const SocketPathCase& c, std::ostream* os) { *os << testing::PrintToString(c.app_id); }
};

class InstanceSocketPath : public testing::TestWithParam<SocketPathCase> { };

// Each dot or dash becomes one underscore and runs are not shortened: "a..b--c_d" gives
// "a__b__c_d", which then stands between "/tmp/" and "_si.sock".
TEST_P(InstanceSocketPath, MapsDotsAndDashesAndNothingElse)
{
    EXPECT_EQ(instance_socket_path(GetParam().app_id), GetParam().path) << GetParam().app_id;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstanceSocketPath,
    testing::Values(
        SocketPathCase { "identifier_with_a_dash", "org.example.viewer-app", "/tmp/org_example_viewer_app_si.sock" },
        SocketPathCase { "identifier", "com.kavetta.desktop", "/tmp/com_kavetta_desktop_si.sock" },
        SocketPathCase { "doubled_dots_and_dashes", "a..b--c_d", "/tmp/a__b__c_d_si.sock" },
        SocketPathCase { "slash_space_and_a_letter_beyond_ascii", "x/y z\xC3\xA9", "/tmp/x/y z\xC3\xA9_si.sock" },
        SocketPathCase { "empty", "", "/tmp/_si.sock" }),
    fake::CaseName {});

TEST(InstanceMessage, JoinsDirectoryAndArgumentsWithZeroBytes)
{
    // The empty last argument shows only as the zero byte that ends the message. The s suffix is
    // needed on the expected text, since a plain literal would be cut at its first zero byte.
    EXPECT_EQ(build_instance_message("/home/ana", { "/usr/bin/Kavetta", "--x", "" }),
              "/home/ana\0\0/usr/bin/Kavetta\0--x\0"s);
    EXPECT_EQ(build_instance_message("", {}), "\0\0"s);
}

// The parser refuses a message that is not UTF-8, so replacing bad bytes while building keeps the
// message readable at the other end.
TEST(InstanceMessage, ReplacesInvalidBytesWithTheReplacementCharacter)
{
    // One U+FFFD for each maximal invalid subpart: a sequence cut short counts once, a surrogate's
    // three bytes three times.
    EXPECT_EQ(build_instance_message("/tmp/\xFF", { "a\xC3", "\xED\xA0\x80", "\xF0\x9F\x98.txt" }),
              "/tmp/\xEF\xBF\xBD\0\0a\xEF\xBF\xBD\0\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\0\xEF\xBF\xBD.txt"s);
}

TEST(InstanceMessage, WhatIsBuiltParsesBack)
{
    // InstanceMessage holds the arguments first and the directory second, the reverse of the
    // builder's parameters. The list is not empty here because an empty one would read back as one
    // empty argument.
    const InstanceMessage handover { { "/opt/Kavetta", "", "two words", "\xC3\xA9" }, "/srv/a b" };
    EXPECT_EQ(parse_instance_message(build_instance_message(handover.cwd, handover.args)), handover);
}

struct ParseCase {
    std::string_view name;
    std::string message;
    // No value means that the message is refused; a message without a separator still gives a
    // value, with one empty argument and an empty directory.
    std::optional<InstanceMessage> expected;

    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << testing::PrintToString(c.message); }
};

class InstanceMessageParse : public testing::TestWithParam<ParseCase> { };

TEST_P(InstanceMessageParse, ParsesWhatTheRunningCopyReceives)
{
    EXPECT_EQ(parse_instance_message(GetParam().message), GetParam().expected)
        << testing::PrintToString(GetParam().message);
}

// The first pair of zero bytes ends the directory and each later zero byte splits arguments. Of
// three zero bytes, two are the separator and the third divides two empty arguments; four give
// three empty arguments.
INSTANTIATE_TEST_SUITE_P(
    Read, InstanceMessageParse,
    testing::Values(ParseCase { "empty", "", InstanceMessage { { "" }, "" } },
                    ParseCase { "no_separator", "no separator", InstanceMessage { { "" }, "" } },
                    ParseCase { "single_zero_byte", "dir\0only one"s, InstanceMessage { { "" }, "" } },
                    ParseCase { "directory_alone", "dir\0\0"s, InstanceMessage { { "" }, "dir" } },
                    ParseCase { "two_arguments", "dir\0\0a\0b"s, InstanceMessage { { "a", "b" }, "dir" } },
                    ParseCase { "empty_arguments", "dir\0\0a\0\0\0b\0"s,
                                InstanceMessage { { "a", "", "", "b", "" }, "dir" } },
                    ParseCase { "three_zero_bytes", "\0\0\0"s, InstanceMessage { { "", "" }, "" } },
                    ParseCase { "four_zero_bytes", "\0\0\0\0"s, InstanceMessage { { "", "", "" }, "" } },
                    ParseCase { "beyond_ascii", "d\xC3\xA9\0\0\xE2\x82\xAC"s,
                                InstanceMessage { { "\xE2\x82\xAC" }, "d\xC3\xA9" } }),
    fake::CaseName {});

// The encoding is judged before the separator matters: "no separator" alone gives the empty
// message, but with a stray 0x80 byte it is refused.
INSTANTIATE_TEST_SUITE_P(
    NotUtf8, InstanceMessageParse,
    testing::Values(ParseCase { "invalid_byte_in_the_directory", "\xFF\0\0a"s, std::nullopt },
                    ParseCase { "overlong_encoding", "dir\0\0a\xC0\xAF"s, std::nullopt },
                    ParseCase { "surrogate", "dir\0\0\xED\xA0\x80"s, std::nullopt },
                    ParseCase { "beyond_the_last_code_point", "dir\0\0\xF4\x90\x80\x80"s, std::nullopt },
                    // A sequence cut short by a zero byte is not completed by what follows it.
                    ParseCase { "sequence_cut_short_by_a_zero_byte", "dir\xE2\x82\0\0x"s, std::nullopt },
                    ParseCase { "invalid_byte_without_a_separator", "no separator \x80"s, std::nullopt }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::app
