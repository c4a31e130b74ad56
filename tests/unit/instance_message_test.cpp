#include "app/instance_message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace kavetta {
namespace {

using namespace std::string_literals;

TEST(InstanceSocketPath, MapsDotsAndDashesAndNothingElse)
{
    const std::pair<std::string, std::string> cases[] = {
        { "org.example.viewer-app", "/tmp/org_example_viewer_app_si.sock" },
        { "com.kavetta.desktop", "/tmp/com_kavetta_desktop_si.sock" },
        { "a..b--c_d", "/tmp/a__b__c_d_si.sock" },
        { "x/y z\xC3\xA9", "/tmp/x/y z\xC3\xA9_si.sock" },
        { "", "/tmp/_si.sock" },
    };
    for (const auto& [id, path] : cases)
        EXPECT_EQ(instance_socket_path(id), path) << id;
}

TEST(InstanceMessage, JoinsDirectoryAndArgumentsWithZeroBytes)
{
    EXPECT_EQ(build_instance_message("/home/ana", { "/usr/bin/Kavetta", "--x", "" }),
              "/home/ana\0\0/usr/bin/Kavetta\0--x\0"s);
    EXPECT_EQ(build_instance_message("", {}), "\0\0"s);
}

TEST(InstanceMessage, ReplacesInvalidBytesWithTheReplacementCharacter)
{
    // One U+FFFD for each maximal invalid subpart: a sequence cut short counts once, a surrogate's
    // three bytes three times.
    EXPECT_EQ(build_instance_message("/tmp/\xFF", { "a\xC3", "\xED\xA0\x80", "\xF0\x9F\x98.txt" }),
              "/tmp/\xEF\xBF\xBD\0\0a\xEF\xBF\xBD\0\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\0\xEF\xBF\xBD.txt"s);
}

TEST(InstanceMessage, WhatIsBuiltParsesBack)
{
    const InstanceMessage handover { { "/opt/Kavetta", "", "two words", "\xC3\xA9" }, "/srv/a b" };
    EXPECT_EQ(parse_instance_message(build_instance_message(handover.cwd, handover.args)), handover);
}

struct ParseCase {
    std::string message;
    std::optional<InstanceMessage> expected;
};

TEST(InstanceMessage, ParsesWhatTheRunningCopyReceives)
{
    const ParseCase cases[] = {
        { "", InstanceMessage { { "" }, "" } },
        { "no separator", InstanceMessage { { "" }, "" } },
        { "dir\0only one"s, InstanceMessage { { "" }, "" } },
        { "dir\0\0"s, InstanceMessage { { "" }, "dir" } },
        { "dir\0\0a\0b"s, InstanceMessage { { "a", "b" }, "dir" } },
        { "dir\0\0a\0\0\0b\0"s, InstanceMessage { { "a", "", "", "b", "" }, "dir" } },
        { "\0\0\0"s, InstanceMessage { { "", "" }, "" } },
        { "\0\0\0\0"s, InstanceMessage { { "", "", "" }, "" } },
        { "d\xC3\xA9\0\0\xE2\x82\xAC"s, InstanceMessage { { "\xE2\x82\xAC" }, "d\xC3\xA9" } },
        { "\xFF\0\0a"s, std::nullopt },
        { "dir\0\0a\xC0\xAF"s, std::nullopt },
        { "dir\0\0\xED\xA0\x80"s, std::nullopt },
        { "dir\0\0\xF4\x90\x80\x80"s, std::nullopt },
        // A sequence cut short by a zero byte is not completed by what follows it.
        { "dir\xE2\x82\0\0x"s, std::nullopt },
        { "no separator \x80"s, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_instance_message(c.message), c.expected) << testing::PrintToString(c.message);
}

} // namespace
} // namespace kavetta
