/*
 * Checks that window placement survives restarts: the JSON text form of the records, then their
 * application to fake windows and their refresh from those windows' events and state. The format
 * tests call the parser and serializer directly, while the rest go through a fixture that joins a
 * persistence object to a fake platform and a temporary configuration directory. A typical run
 * writes a state file, installs the persistence, opens a window, changes the fake's state or emits
 * events, lets the shell exit and parses the file again. The fake's fields must be set before an
 * event is emitted, because the handlers query the window while they run. Expectations on a record
 * in mid-run read the persistence's map, and those on a finished run read the file.
 */
#include "app/window_state_persistence.h"
#include "persistence/window_state.h"

#include "fake/case_name.h"
#include "fake/fake_platform.h"
#include "fake/temporary_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kavetta::persistence {
namespace {

using base::Monitor;
using base::PhysicalPosition;
using base::PhysicalSize;
using fake::FakePlatform;
using fake::FakeShell;
using fake::FakeWindow;
using platform::WindowCloseRequested;
using platform::WindowMoved;
using platform::WindowResized;

// The example file of the format's description, byte for byte.
const std::string example_file = "{\n"
                                 "  \"main\": {\n"
                                 "    \"width\": 1280,\n"
                                 "    \"height\": 800,\n"
                                 "    \"x\": 320,\n"
                                 "    \"y\": 140,\n"
                                 "    \"prev_x\": 320,\n"
                                 "    \"prev_y\": 140,\n"
                                 "    \"maximized\": false,\n"
                                 "    \"visible\": true,\n"
                                 "    \"decorated\": true,\n"
                                 "    \"fullscreen\": false\n"
                                 "  }\n"
                                 "}";

// The values stand in the order of the members in the file above: width, height, x, y, prev_x,
// prev_y, then maximized, visible, decorated and fullscreen. The records built from bare numbers
// further down rely on this same order.
const SavedWindowRecord example_record { 1280, 800, 320, 140, 320, 140, false, true, true, false };

// A record body with one member replaced, for the rejection cases.
std::string main_record_with(const std::string& member, const std::string& value)
{
    // Both arrays are read with the same index, so a name and its default value must keep the same
    // place in each.
    const char* names[] = { "width",  "height",    "x",       "y",         "prev_x",
                            "prev_y", "maximized", "visible", "decorated", "fullscreen" };
    // These are the values of example_record, so a rejected text differs from an acceptable one
    // just in the member that was replaced.
    const char* values[] = { "1280", "800", "320", "140", "320", "140", "false", "true", "true", "false" };
    std::string body = "{\"main\":{";
    for (std::size_t i = 0; i < 10; ++i) {
        if (i > 0)
            body += ",";
        // The value goes in as raw JSON text, which lets a case add more than a value. For width
        // and 1280,"width":1281 the body starts {"width":1280,"width":1281, and so holds a
        // duplicate name. A member that matches none of the ten names leaves the record unchanged
        // and valid.
        body += std::string("\"") + names[i] + "\":" + (member == names[i] ? value : values[i]);
    }
    return body + "}}";
}

// One text and what parsing it must give. An absent expected value means the whole file is
// refused, which is different from an empty map, the result for a well-formed file with no
// records.
struct ReadCase {
    const char* name;
    std::string text;
    std::optional<WindowStateMap> expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints the parameter. PrintToString
// escapes control characters, so a stray NUL or line break stays visible in a failure message.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << "the file " << testing::PrintToString(c.text);
}

class WindowStateReading : public testing::TestWithParam<ReadCase> { };

TEST_P(WindowStateReading, AcceptsTheFileFormOrTreatsTheWholeFileAsAbsent)
{
    // Comparing the optionals as a whole covers both outcomes: a refused file equals nullopt, and
    // an accepted one must match in its labels and in all their records.
    EXPECT_EQ(parse_window_states(GetParam().text), GetParam().expected);
}

// The array form carries the ten values without names, so here the order alone decides which
// member a value belongs to.
const std::string ten_values = "[1280,800,320,140,320,140,false,true,true,false]";

// The numeric cases sit on the limits of the types: 4294967295 is accepted as a width and
// 4294967296 refused, while x may run from -2147483648 to 2147483647 and one step beyond either
// end is refused. The lowest value is spelled -2147483647 - 1 because 2147483648 does not fit an
// int before the minus is applied. The NUL case passes the length 3, since a string built from the
// bare literal would stop at the NUL and become the valid text {}.
INSTANTIATE_TEST_SUITE_P(
    Files, WindowStateReading,
    testing::Values(
        ReadCase { "example", example_file, WindowStateMap { { "main", example_record } } },
        ReadCase { "empty_object", " \n\t{ }\r\n ", WindowStateMap {} },
        ReadCase { "members_in_any_order_with_other_names_ignored",
                   R"({"main":{"fullscreen":false,"decorated":true,"visible":true,"maximized":false,"prev_y":140,
                   "prev_x":320,"y":140,"x":320,"height":800,"width":1280,"title":"x","extra":{"a":[1,2]}}})",
                   WindowStateMap { { "main", example_record } } },
        ReadCase { "array_of_ten", "{\"main\":" + ten_values + "}", WindowStateMap { { "main", example_record } } },
        ReadCase { "other_labels_kept", "{\"page-1\":" + ten_values + ",\"main\":" + ten_values + "}",
                   WindowStateMap { { "main", example_record }, { "page-1", example_record } } },
        ReadCase { "extreme_values", R"({"main":[4294967295,0,-2147483648,2147483647,-1,0,true,false,false,true]})",
                   WindowStateMap {
                       { "main", { 4294967295u, 0, -2147483647 - 1, 2147483647, -1, 0, true, false, false, true } } } },
        ReadCase { "default_record_is_still_a_record", R"({"main":[0,0,0,0,0,0,false,true,true,false]})",
                   WindowStateMap { { "main", SavedWindowRecord {} } } },
        ReadCase { "empty_file", "", std::nullopt },
        ReadCase { "top_level_array", "[" + ten_values + "]", std::nullopt },
        ReadCase { "top_level_null", "null", std::nullopt },
        ReadCase { "record_not_an_object", R"({"main":5})", std::nullopt },
        ReadCase { "array_of_nine", R"({"main":[1280,800,320,140,320,140,false,true,true]})", std::nullopt },
        ReadCase { "array_of_eleven", R"({"main":[1280,800,320,140,320,140,false,true,true,false,false]})",
                   std::nullopt },
        ReadCase { "missing_member", R"({"main":{"width":1280,"height":800,"x":320,"y":140,"prev_x":320,"prev_y":140,
                   "maximized":false,"visible":true,"decorated":true}})",
                   std::nullopt },
        ReadCase { "member_given_twice", main_record_with("width", "1280,\"width\":1281"), std::nullopt },
        ReadCase { "ignored_member_given_twice", main_record_with("width", "1280,\"z\":1,\"z\":2"), std::nullopt },
        ReadCase { "label_given_twice", "{\"main\":" + ten_values + ",\"main\":" + ten_values + "}", std::nullopt },
        ReadCase { "one_bad_record_spoils_the_file", "{\"main\":" + ten_values + ",\"page-1\":[1]}", std::nullopt },
        ReadCase { "fraction", main_record_with("width", "1280.0"), std::nullopt },
        ReadCase { "exponent", main_record_with("height", "8e2"), std::nullopt },
        ReadCase { "negative_width", main_record_with("width", "-1"), std::nullopt },
        ReadCase { "width_too_large", main_record_with("width", "4294967296"), std::nullopt },
        ReadCase { "x_too_large", main_record_with("x", "2147483648"), std::nullopt },
        ReadCase { "x_too_small", main_record_with("prev_x", "-2147483649"), std::nullopt },
        ReadCase { "huge_integer", main_record_with("y", "123456789012345678901234567890"), std::nullopt },
        ReadCase { "number_as_string", main_record_with("width", "\"1280\""), std::nullopt },
        ReadCase { "flag_as_number", main_record_with("maximized", "1"), std::nullopt },
        ReadCase { "flag_as_string", main_record_with("visible", "\"true\""), std::nullopt },
        ReadCase { "flag_null", main_record_with("fullscreen", "null"), std::nullopt },
        ReadCase { "trailing_text", example_file + "\nx", std::nullopt },
        ReadCase { "second_object", "{}{}", std::nullopt },
        ReadCase { "truncated", example_file.substr(0, example_file.size() - 1), std::nullopt },
        ReadCase { "comment", "{/* */}", std::nullopt }, ReadCase { "byte_order_mark", "\xEF\xBB\xBF{}", std::nullopt },
        ReadCase { "invalid_utf8_label", "{\"\xFF\":" + ten_values + "}", std::nullopt },
        ReadCase { "nul_byte", std::string("{}\0", 3), std::nullopt }),
    fake::CaseName {});

TEST(WindowStateWriting, WritesTheExampleByteForByte)
{
    // The comparison is on text, so it also fixes what a parser would not notice: the member
    // order, the two-space indentation and the lack of a line break after the last brace.
    EXPECT_EQ(serialize_window_states({ { "main", example_record } }), example_file);
}

TEST(WindowStateWriting, WritesAnEmptyMapAsEmptyBraces)
{
    // An empty map takes no line break between its braces, unlike a map with records.
    EXPECT_EQ(serialize_window_states({}), "{}");
}

TEST(WindowStateWriting, WhatIsWrittenReadsBackTheSame)
{
    // The first record holds the limits of the number types and flips each of the four flags from
    // its default. The last label needs escaping for its quote, backslash and line break, and also
    // holds a two-byte UTF-8 character that must come back as the same bytes.
    const WindowStateMap states {
        { "main", { 4294967295u, 1, -2147483647 - 1, 2147483647, -5, 7, true, false, false, true } },
        { "page-1", SavedWindowRecord {} },
        { "quote\"back\\slash\nnewline \xC3\xA9", example_record },
    };
    // The serializer's output goes straight into the parser, so a value that one side writes and
    // the other refuses shows up as nullopt instead of the map.
    EXPECT_EQ(parse_window_states(serialize_window_states(states)), states);
}

// A file that cannot be opened gives an empty string, because nothing is copied from its buffer.
// The parser refuses empty text, so a state file that was never written shows up in the tests as a
// missing value and not as an empty map.
std::string read_file(const std::string& path)
{
    // Binary mode keeps line breaks as they are on disk, which the byte-for-byte comparisons need.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before the caller goes on. Earlier content is truncated. The directory must
    // exist already, as a file stream creates none.
    std::ofstream(path, std::ios::binary) << text;
}

// The application's own registration, over the fake platform, with its configuration directory in a
// fresh temporary folder.
class WindowStatePersistenceTest : public testing::Test {
protected:
    // Prepares an existing configuration directory without a state file, and two monitors side by
    // side: x from 0 to 1919 on the first and from 1920 to 4479 on the second. Tests that need
    // other monitors or another directory replace them before they install the persistence.
    WindowStatePersistenceTest()
    {
        platform.app.dirs.config_dir = directory / "config";
        std::filesystem::create_directories(*platform.app.dirs.config_dir);
        platform.shell.monitor_list = std::vector<Monitor> { { { 0, 0 }, { 1920, 1080 } },
                                                             { { 1920, 0 }, { 2560, 1440 } } };
    }

    // The path is built anew on each call, so it follows a test that changes config_dir. The
    // directory must be set, because the optional is dereferenced without a check.
    std::string state_file() const { return *platform.app.dirs.config_dir + "/.window-state.json"; }

    // Begins a run with these records on disk. The file is written before install, so it is in
    // place by the time the persistence can read it.
    void start_with(const WindowStateMap& states)
    {
        write_file(state_file(), serialize_window_states(states));
        persistence.install(platform.app);
    }

    // Opens a window at (100, 50) with 1280 by 800 in logical units, which the tests expect back
    // as the same numbers in physical pixels. The position differs from the default record's (0,
    // 0), so a test can tell a measured place from one that was never recorded. A restore, if
    // there is one, has already happened when this returns.
    FakeWindow& open_window(const std::string& label = "main")
    {
        platform::WindowOptions options;
        options.label = label;
        options.inner_size = base::LogicalSize { 1280, 800 };
        options.position = base::LogicalPosition { 100, 50 };
        EXPECT_TRUE(platform.shell.create_window(std::move(options)));
        return *platform.shell.find_fake_window(label);
    }

    // Returns a copy, so a test can hold on to it while later events change the map. If no record
    // exists for the label, at throws and the test fails there.
    SavedWindowRecord main_record() const { return persistence.window_states().at("main"); }

    // Members are destroyed in reverse order: the persistence first, then the platform it was
    // installed into, and the temporary directory last.
    fake::TemporaryDirectory directory;
    FakePlatform platform;
    // The predicate picks the windows that are tracked, here just the one labelled main. Tests
    // with other labels use this to show what happens to windows outside it.
    app::WindowStatePersistence persistence { { [](std::string_view label) { return label == "main"; } } };
};

TEST_F(WindowStatePersistenceTest, FirstStartRecordsTheWindowAndWritesItAtExit)
{
    // No state file exists yet, so there is nothing to restore and the window must receive no
    // request.
    persistence.install(platform.app);
    FakeWindow& window = open_window();
    EXPECT_TRUE(window.calls().empty());
    platform.shell.exit();

    // The previous position stays at the default (0, 0), because the window has not moved and so
    // has left no earlier place behind.
    SavedWindowRecord expected;
    expected.width = 1280;
    expected.height = 800;
    expected.x = 100;
    expected.y = 50;
    EXPECT_EQ(parse_window_states(read_file(state_file())), (WindowStateMap { { "main", expected } }));
}

TEST_F(WindowStatePersistenceTest, SavedWindowIsPlacedAndSized)
{
    // (2000, 100) lies on the second monitor, which begins at x 1920. The previous position (5, 6)
    // must play no part, as the window was not saved maximised.
    start_with({ { "main", { 1000, 700, 2000, 100, 5, 6, false, true, true, false } } });
    FakeWindow& window = open_window();
    // The order is part of the expectation: the window is placed first and sized afterwards.
    EXPECT_EQ(window.calls(), (std::vector<std::string> { "set_outer_position", "set_content_size" }));
    EXPECT_EQ(window.position, (PhysicalPosition { 2000, 100 }));
    EXPECT_EQ(window.size, (PhysicalSize { 1000, 700 }));
}

TEST_F(WindowStatePersistenceTest, MaximisedWindowIsPlacedWhereItStoodBeforeAndMaximised)
{
    // For a maximised record the place to request is prev_x and prev_y, not x and y, which
    // describe the maximised frame. Here that means (300, 200) and not (-8, -8), so that
    // unmaximising later has a sensible place to return to.
    start_with({ { "main", { 1000, 700, -8, -8, 300, 200, true, true, true, false } } });
    FakeWindow& window = open_window();
    // Maximising comes last, after the normal place and size have been set.
    EXPECT_EQ(window.calls(), (std::vector<std::string> { "set_outer_position", "set_content_size", "maximize" }));
    EXPECT_EQ(window.position, (PhysicalPosition { 300, 200 }));
    EXPECT_TRUE(window.maximized);
}

// A saved rectangle, the monitors present at the next start, and whether the position may be used.
// When placed is false the window must stay where it was opened, but still take the saved size.
struct PlacementCase {
    const char* name;
    std::vector<Monitor> monitors;
    PhysicalPosition saved;
    PhysicalSize size;
    bool placed;
};

// Prints the rectangle and the monitors as sizes and origins, so that a failure can be checked by
// hand from its message alone.
void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << "saved " << c.size.width << "x" << c.size.height << " at (" << c.saved.x << ", " << c.saved.y << ") over";
    for (const Monitor& monitor : c.monitors)
        *os << " [" << monitor.size.width << "x" << monitor.size.height << " at (" << monitor.position.x << ", "
            << monitor.position.y << ")]";
}

class WindowStatePlacement : public WindowStatePersistenceTest, public testing::WithParamInterface<PlacementCase> { };

TEST_P(WindowStatePlacement, PositionAppliesOnlyWhenACornerLiesOnAMonitorAndTheSizeAlways)
{
    const PlacementCase& c = GetParam();
    platform.shell.monitor_list = c.monitors;
    // The record is not maximised, so x and y are the place under test and the previous position
    // can stay zero.
    start_with({ { "main", { c.size.width, c.size.height, c.saved.x, c.saved.y, 0, 0, false, true, true, false } } });
    FakeWindow& window = open_window();
    // (100, 50) is where open_window puts the window, so finding it there means that no position
    // was applied.
    EXPECT_EQ(window.position, (c.placed ? c.saved : PhysicalPosition { 100, 50 }));
    EXPECT_EQ(window.size, c.size);
}

const std::vector<Monitor> one_screen { { { 0, 0 }, { 1920, 1080 } } };

// A monitor covers its left and top edges but not its right and bottom ones, so (1920, 1080) is
// outside a 1920 by 1080 screen at the origin. With (-700, -500) and 800 by 600, the bottom right
// corner is at (100, 100) and is enough. In the wrapping case 2147483000 + 1000 becomes
// -2147483296, which lies on the screen that starts at -2147483648. The huge size wraps too, from
// 100000 to 99999, and that is still off the screen.
INSTANTIATE_TEST_SUITE_P(
    Corners, WindowStatePlacement,
    testing::Values(
        PlacementCase { "inside", one_screen, { 10, 10 }, { 800, 600 }, true },
        PlacementCase { "only_bottom_right_corner_on_screen", one_screen, { -700, -500 }, { 800, 600 }, true },
        PlacementCase { "only_top_right_corner_on_screen", one_screen, { -700, 1000 }, { 800, 600 }, true },
        PlacementCase { "screen_unplugged", one_screen, { 2500, 100 }, { 800, 600 }, false },
        PlacementCase { "right_and_bottom_edges_are_outside", one_screen, { 1920, 1080 }, { 800, 600 }, false },
        PlacementCase { "second_screen",
                        { { { 0, 0 }, { 1920, 1080 } }, { { -1280, -200 }, { 1280, 1024 } } },
                        { -1000, -100 },
                        { 800, 600 },
                        true },
        PlacementCase { "no_screens", {}, { 10, 10 }, { 800, 600 }, false },
        // Corners are computed in 32-bit arithmetic: a width that runs past the largest coordinate
        // wraps around to the far left, where this screen is.
        PlacementCase { "corner_wraps_around",
                        { { { -2147483647 - 1, 0 }, { 1000, 1000 } } },
                        { 2147483000, 10 },
                        { 1000, 10 },
                        true },
        PlacementCase { "huge_size_far_away", one_screen, { 100000, 100000 }, { 4294967295u, 4294967295u }, false }),
    fake::CaseName {});

// A window system that keeps positions to itself (a Wayland compositor): every position the toolkit reads
// is (0, 0), and the same user's next start may be on an X11 session, which does apply positions.
struct UnreportedPositionRun {
    const char* name;
    // What the window does during the run, after the restore.
    std::function<void(FakeWindow&, FakeShell&)> run;
    // The record that the file must hold after exit. Its positions are those saved before the run
    // in all the cases, while size and maximized follow the window.
    SavedWindowRecord expected;
};

// GoogleTest prints the parameter with this operator; the name stands for the case, since the
// function inside it has no readable form.
std::ostream& operator<<(std::ostream& out, const UnreportedPositionRun& c)
{
    return out << c.name;
}

class WindowStateUnreportedPosition : public WindowStatePersistenceTest,
                                      public testing::WithParamInterface<UnreportedPositionRun> { };

TEST_P(WindowStateUnreportedPosition, KeepsThePositionsOnRecordAndRecordsSizeAndMaximisedState)
{
    // Set before the window opens, so that the restore and whatever is measured afterwards already
    // meet a window without a known position.
    platform.shell.windows_report_positions = false;
    // Neither saved position is (0, 0), so a passing origin that slipped into the record would
    // show in the result.
    start_with({ { "main", { 1000, 700, 2000, 100, 5, 6, false, true, true, false } } });
    FakeWindow& window = open_window();
    GetParam().run(window, platform.shell);
    platform.shell.exit();
    EXPECT_EQ(parse_window_states(read_file(state_file())), (WindowStateMap { { "main", GetParam().expected } }));
}

// The resized run takes the new 1100 by 750 but drops the reported move. The maximised run records
// the state and not its 1920 by 1040, because the record keeps the size to return to. The closed
// run has no window left at exit, so its 900 by 600 must be taken when the close is requested.
INSTANTIATE_TEST_SUITE_P(
    Runs, WindowStateUnreportedPosition,
    testing::Values(UnreportedPositionRun { "quit_at_once",
                                            [](FakeWindow&, FakeShell&) {},
                                            { 1000, 700, 2000, 100, 5, 6, false, true, true, false } },
                    // The toolkit reports the first configure of the mapped window as a move to (0, 0).
                    UnreportedPositionRun { "moved_to_the_passing_origin_and_resized",
                                            [](FakeWindow& window, FakeShell&) {
                                                window.emit(WindowMoved { { 0, 0 } });
                                                window.size = { 1100, 750 };
                                                window.emit(WindowResized { window.size });
                                            },
                                            { 1100, 750, 2000, 100, 5, 6, false, true, true, false } },
                    UnreportedPositionRun { "quit_while_maximised",
                                            [](FakeWindow& window, FakeShell&) {
                                                window.maximized = true;
                                                window.size = { 1920, 1040 };
                                            },
                                            { 1000, 700, 2000, 100, 5, 6, true, true, true, false } },
                    UnreportedPositionRun { "closed_by_the_user",
                                            [](FakeWindow& window, FakeShell& shell) {
                                                window.size = { 900, 600 };
                                                window.emit(WindowCloseRequested {});
                                                shell.close_window("main");
                                            },
                                            { 900, 600, 2000, 100, 5, 6, false, true, true, false } }),
    fake::CaseName {});

// The monitors at a first start and the position that must be recorded. An absent list is a case
// of its own, separate from a list with monitors in it.
struct UnreportedFirstStart {
    const char* name;
    std::optional<std::vector<Monitor>> monitors;
    PhysicalPosition expected;
};

std::ostream& operator<<(std::ostream& out, const UnreportedFirstStart& c)
{
    return out << c.name;
}

class WindowStateUnreportedFirstStart : public WindowStatePersistenceTest,
                                        public testing::WithParamInterface<UnreportedFirstStart> { };

// With no saved record and no readable position, the place has to be worked out. On a 1920 by 1080
// screen a 1280 by 800 window goes to ((1920 - 1280) / 2, (1080 - 800) / 2) = (320, 140). The
// second half of the test feeds the resulting file to a session that does apply positions.
TEST_P(WindowStateUnreportedFirstStart, RecordsTheWindowCentredOnTheFirstMonitorForALaterX11Start)
{
    const UnreportedFirstStart& c = GetParam();
    platform.shell.windows_report_positions = false;
    platform.shell.monitor_list = c.monitors;
    persistence.install(platform.app);
    open_window();
    platform.shell.exit();
    // The computed place is stored both as the current and as the previous position.
    const SavedWindowRecord expected { 1280,         800,   c.expected.x, c.expected.y, c.expected.x,
                                       c.expected.y, false, true,         true,         false };
    EXPECT_EQ(parse_window_states(read_file(state_file())), (WindowStateMap { { "main", expected } }));

    // The next start, on a session that applies positions, opens the window there.
    FakePlatform x11;
    // Sharing the directory is what links the two sessions: the later persistence knows the first
    // one just through the file.
    x11.app.dirs.config_dir = platform.app.dirs.config_dir;
    x11.shell.monitor_list = c.monitors;
    app::WindowStatePersistence later { { [](std::string_view label) { return label == "main"; } } };
    later.install(x11.app);
    // No position is given in these options, so the place checked below does not come from the
    // request to open the window.
    platform::WindowOptions options;
    options.label = "main";
    options.inner_size = base::LogicalSize { 1280, 800 };
    ASSERT_TRUE(x11.shell.create_window(std::move(options)));
    EXPECT_EQ(x11.shell.find_fake_window("main")->position, c.expected);
}

// The monitor's own origin is added to the centring offset: 1920 + (2560 - 1280) / 2 = 2560 and
// (1440 - 800) / 2 = 320. On the 1024 by 768 screen the offsets would be negative, and the window
// is kept at the screen's corner instead of starting outside it.
INSTANTIATE_TEST_SUITE_P(
    Monitors, WindowStateUnreportedFirstStart,
    testing::Values(
        UnreportedFirstStart { "one_screen", one_screen, { 320, 140 } },
        // The first monitor listed is the primary one, wherever it lies.
        UnreportedFirstStart { "primary_listed_first_right_of_origin",
                               std::vector<Monitor> { { { 1920, 0 }, { 2560, 1440 } }, { { 0, 0 }, { 1920, 1080 } } },
                               { 2560, 320 } },
        UnreportedFirstStart {
            "screen_smaller_than_the_window", std::vector<Monitor> { { { 0, 0 }, { 1024, 768 } } }, { 0, 0 } },
        // Without a monitor list the default record's origin stays; an X11 start then puts the window
        // at the top-left corner, which is still on the primary screen.
        UnreportedFirstStart { "no_monitor_list", std::nullopt, { 0, 0 } }),
    fake::CaseName {});

TEST_F(WindowStatePersistenceTest, DefaultRecordCountsAsNoSavedStateAndIsReplaced)
{
    // A record with default contents parses as a record like any other, so it is the restore that
    // must treat it as nothing saved. Applying it would give the window a size of zero.
    start_with({ { "main", SavedWindowRecord {} } });
    FakeWindow& window = open_window();
    EXPECT_TRUE(window.calls().empty());
    SavedWindowRecord expected;
    expected.width = 1280;
    expected.height = 800;
    expected.x = 100;
    expected.y = 50;
    // The measured values are in the map as soon as the window is open, without waiting for an
    // event or the exit.
    EXPECT_EQ(main_record(), expected);
}

TEST_F(WindowStatePersistenceTest, MalformedFileCountsAsAbsentAndIsOverwrittenAtExit)
{
    // The single fractional width makes the parser refuse the whole text, although the other nine
    // members are valid.
    write_file(state_file(), main_record_with("width", "1280.0"));
    persistence.install(platform.app);
    FakeWindow& window = open_window();
    EXPECT_TRUE(window.calls().empty());
    platform.shell.exit();
    // Reading a valid width back shows that the refused file did not prevent the write at exit.
    EXPECT_EQ(parse_window_states(read_file(state_file())).value().at("main").width, 1280u);
}

TEST_F(WindowStatePersistenceTest, FailedRequestEndsTheRestoreThere)
{
    start_with({ { "main", { 1000, 700, 10, 10, 300, 200, true, true, true, false } } });
    platform::WindowOptions options;
    options.label = "main";
    // This window is built outside the shell, so its creation triggers no restore and the failure
    // can be arranged before the restore is called by hand.
    FakeWindow window(options);
    window.fail_calls() = { "set_content_size" };
    persistence.restore_window_state(platform.app, window);
    // The fake lists a request even when it fails, so set_content_size appears here. What matters
    // is that maximize does not follow it.
    EXPECT_EQ(window.calls(), (std::vector<std::string> { "set_outer_position", "set_content_size" }));
    EXPECT_FALSE(window.maximized);
    // A restore that stops half way leaves the saved record as it was, so the next start can try
    // again with the same values.
    EXPECT_EQ(main_record(), (SavedWindowRecord { 1000, 700, 10, 10, 300, 200, true, true, true, false }));
}

TEST_F(WindowStatePersistenceTest, FailedQueryLeavesTheDefaultRecord)
{
    persistence.install(platform.app);
    platform::WindowOptions options;
    options.label = "main";
    FakeWindow window(options);
    // Only the position cannot be read, yet the size is not recorded either: the first measurement
    // is taken as a whole or not at all. A default record is still present under the label, and it
    // counts as no saved state at the next start.
    window.fail_calls() = { "outer_position" };
    persistence.restore_window_state(platform.app, window);
    EXPECT_EQ(main_record(), (SavedWindowRecord {}));
}

TEST_F(WindowStatePersistenceTest, UntrackedWindowsAreLeftAloneButTheirRecordsAreKept)
{
    const SavedWindowRecord page { 500, 400, 7, 8, 9, 10, false, false, true, true };
    // The record belongs to page-1, while the window opened below is page-2. The first must
    // survive without a window, and the second must gain no record from its opening, its move or
    // the exit.
    start_with({ { "page-1", page } });
    FakeWindow& popup = open_window("page-2");
    popup.emit(WindowMoved { { 1, 1 } });
    EXPECT_TRUE(popup.calls().empty());
    platform.shell.exit();
    EXPECT_EQ(parse_window_states(read_file(state_file())), (WindowStateMap { { "page-1", page } }));
}

// The predicate does not cover page-1, so no restore takes place for it. The refresh at exit goes
// by the existing records instead, and measures an open window that carries the same label.
TEST_F(WindowStatePersistenceTest, RecordOfAnOpenWindowWithThatLabelIsRefreshedAtExit)
{
    start_with({ { "page-1", { 500, 400, 7, 8, 9, 10, false, false, true, true } } });
    FakeWindow& popup = open_window("page-1");
    popup.size = { 640, 480 };
    popup.position = { 30, 40 };
    platform.shell.exit();
    // Size and position come from the window. The previous position (9, 10) and the visible,
    // decorated and fullscreen flags stay as they were saved.
    const SavedWindowRecord refreshed { 640, 480, 30, 40, 9, 10, false, false, true, true };
    EXPECT_EQ(parse_window_states(read_file(state_file())), (WindowStateMap { { "page-1", refreshed } }));
}

TEST_F(WindowStatePersistenceTest, MovesRememberThePreviousPosition)
{
    persistence.install(platform.app);
    FakeWindow& window = open_window();
    // The new place comes from the event itself, since the fake's own position is still (100, 50).
    // The old x and y become prev_x and prev_y: after this move they are (100, 50), and after the
    // next one (400, 300).
    window.emit(WindowMoved { { 400, 300 } });
    window.emit(WindowMoved { { -20, 10 } });
    const SavedWindowRecord record = main_record();
    EXPECT_EQ((PhysicalPosition { record.x, record.y }), (PhysicalPosition { -20, 10 }));
    EXPECT_EQ((PhysicalPosition { record.prev_x, record.prev_y }), (PhysicalPosition { 400, 300 }));
}

TEST_F(WindowStatePersistenceTest, EventsCausedByTheRestoreItselfAreNotRecorded)
{
    start_with({ { "main", { 1000, 700, 10, 10, 0, 0, false, true, true, false } } });
    // Opening the window already runs one restore. The handler is attached afterwards and acts on
    // the second restore, which is called by hand below.
    FakeWindow& window = open_window();
    // A toolkit that reports each change at once, while the restore is still under way.
    window.on_request = [&window](std::string_view request) {
        // The event is emitted from inside the request, so the move handler runs on the same
        // thread in the middle of the restore and must neither block nor record anything.
        if (request == "set_outer_position")
            window.emit(WindowMoved { { 999, 999 } });
        if (request == "set_content_size")
            window.emit(WindowResized { { 1, 1 } });
    };
    persistence.restore_window_state(platform.app, window);
    EXPECT_EQ(main_record(), (SavedWindowRecord { 1000, 700, 10, 10, 0, 0, false, true, true, false }));

    // Once the restore is over, the same events count.
    window.emit(WindowMoved { { 999, 999 } });
    // This guards against suppressing too much: the suppression must end with the restore, or the
    // user's later moves would be lost.
    EXPECT_EQ(main_record().x, 999);
}

// A move as the toolkit reports it, with whether the window is maximised at that moment.
struct ReportedMove {
    // Used both as the fake's position and as the place carried by the event, so that a handler
    // sees the same answer from either source.
    PhysicalPosition position;
    bool maximized;
};

struct LateMoveCase {
    const char* name;
    SavedWindowRecord saved;
    // The moves reported after the restore is over, in order.
    std::vector<ReportedMove> moves;
    // The x and y that must stand in the record after the last move, followed by the matching
    // prev_x and prev_y.
    PhysicalPosition expected_position;
    PhysicalPosition expected_previous;
};

std::ostream& operator<<(std::ostream& out, const LateMoveCase& c)
{
    return out << c.name;
}

class WindowStateLateMoves : public WindowStatePersistenceTest, public testing::WithParamInterface<LateMoveCase> { };

// Window systems can report the restored placement after the restore has ended, when it looks just
// like a move by the user. Recording it would push the restored place into the previous position
// and lose the one that was saved there.
TEST_P(WindowStateLateMoves, TheRestoresOwnPlacementIsNotRecordedButTheUsersMovesAre)
{
    const LateMoveCase& c = GetParam();
    start_with({ { "main", c.saved } });
    FakeWindow& window = open_window();
    for (const ReportedMove& move : c.moves) {
        // The state is changed ahead of the event because the move handler asks the window whether
        // it is maximised.
        window.maximized = move.maximized;
        window.position = move.position;
        window.emit(WindowMoved { move.position });
    }
    const SavedWindowRecord record = main_record();
    EXPECT_EQ((PhysicalPosition { record.x, record.y }), c.expected_position);
    EXPECT_EQ((PhysicalPosition { record.prev_x, record.prev_y }), c.expected_previous);
}

// Saved maximised, having stood at (300, 200) before; the maximised frame stands at the screen's corner.
const SavedWindowRecord saved_maximised { 1000, 700, 0, 0, 300, 200, true, true, true, false };
// Saved at (300, 200), having stood at (10, 10) before.
const SavedWindowRecord saved_normal { 1000, 700, 300, 200, 10, 10, false, true, true, false };
// Saved maximised, having stood on a screen that is no longer there.
const SavedWindowRecord saved_maximised_off_screen { 1000, 700, 0, 0, 5000, 5000, true, true, true, false };

// The pairs after the moves are the expected current and previous positions. An echo of the
// requested place changes nothing: the saved (300, 200) with previous (10, 10) stays so when (300,
// 200) is reported. A real move from there to (600, 400) makes (300, 200) the previous place.
// Returning to (300, 200) later is a move of its own and must not be mistaken for a second echo,
// so the previous place becomes (600, 400).
INSTANTIATE_TEST_SUITE_P(
    Sequences, WindowStateLateMoves,
    testing::Values(
        LateMoveCase { "maximised_placement", saved_maximised, { { { 0, 0 }, true } }, { 0, 0 }, { 300, 200 } },
        // The window manager may shift a maximised frame again, say when a panel appears.
        LateMoveCase { "maximised_placement_reported_twice",
                       saved_maximised,
                       { { { 0, 0 }, true }, { { 0, 24 }, true } },
                       { 0, 0 },
                       { 300, 200 } },
        LateMoveCase { "requested_place_reported_before_the_maximise",
                       saved_maximised,
                       { { { 300, 200 }, false }, { { 0, 0 }, true } },
                       { 0, 0 },
                       { 300, 200 } },
        LateMoveCase { "unmaximised_back_to_the_requested_place_and_maximised_again",
                       saved_maximised,
                       { { { 0, 0 }, true }, { { 300, 200 }, false }, { { 0, 0 }, true } },
                       { 0, 0 },
                       { 300, 200 } },
        LateMoveCase { "unmaximised_moved_and_maximised_again",
                       saved_maximised,
                       { { { 0, 0 }, true }, { { 300, 200 }, false }, { { 600, 400 }, false }, { { 0, 0 }, true } },
                       { 0, 0 },
                       { 600, 400 } },
        LateMoveCase { "maximised_placement_of_a_place_on_no_monitor",
                       saved_maximised_off_screen,
                       { { { 0, 0 }, true } },
                       { 0, 0 },
                       { 5000, 5000 } },
        LateMoveCase { "unmaximised_where_the_system_puts_it_after_a_place_on_no_monitor",
                       saved_maximised_off_screen,
                       { { { 0, 0 }, true }, { { 460, 190 }, false } },
                       { 460, 190 },
                       { 0, 0 } },
        LateMoveCase { "normal_placement", saved_normal, { { { 300, 200 }, false } }, { 300, 200 }, { 10, 10 } },
        LateMoveCase { "user_moves_right_after_the_placement",
                       saved_normal,
                       { { { 300, 200 }, false }, { { 600, 400 }, false } },
                       { 600, 400 },
                       { 300, 200 } },
        // The toolkit reports a place once the window has stood still; a move that quick comes alone.
        LateMoveCase { "user_moves_before_the_placement_is_reported",
                       saved_normal,
                       { { { 650, 450 }, false } },
                       { 650, 450 },
                       { 300, 200 } },
        LateMoveCase { "user_moves_back_to_the_restored_place",
                       saved_normal,
                       { { { 300, 200 }, false }, { { 600, 400 }, false }, { { 300, 200 }, false } },
                       { 300, 200 },
                       { 600, 400 } },
        LateMoveCase { "user_maximises_the_restored_window",
                       saved_normal,
                       { { { 300, 200 }, false }, { { 0, 0 }, true } },
                       { 0, 0 },
                       { 300, 200 } }),
    fake::CaseName {});

TEST_F(WindowStatePersistenceTest, UntouchedMaximisedWindowKeepsWhereItStoodBeforeOverRestarts)
{
    // Writes the file for the first run. The fixture's own persistence is installed here too, but
    // its shell opens no window and does not exit, so the writes in the loop come from the other
    // objects.
    start_with({ { "main", saved_maximised } });
    // The second run starts from what the first one wrote. A single run could hide a drift that
    // needs a saved and reloaded record to show.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // A new persistence and platform per run stand for a new process, so nothing but the file
        // carries over.
        app::WindowStatePersistence next { { [](std::string_view label) { return label == "main"; } } };
        FakePlatform platform_of_run;
        platform_of_run.app.dirs.config_dir = platform.app.dirs.config_dir;
        next.install(platform_of_run.app);
        platform::WindowOptions options;
        options.label = "main";
        ASSERT_TRUE(platform_of_run.shell.create_window(std::move(options)));
        FakeWindow& window = *platform_of_run.shell.find_fake_window("main");
        // The request went to the place before maximising. The fake does not move the window when
        // it maximises, so the move has to be played by hand below.
        EXPECT_EQ(window.position, (PhysicalPosition { 300, 200 }));
        // The window manager maximises the window and the toolkit reports its new place afterwards.
        window.position = { 0, 0 };
        window.emit(WindowMoved { { 0, 0 } });
        platform_of_run.shell.exit();
        // Had the late move counted as the user's, the previous position would no longer be (300,
        // 200), and unmaximising after the next start would go to the wrong place.
        EXPECT_EQ(parse_window_states(read_file(state_file())), (WindowStateMap { { "main", saved_maximised } }));
    }
}

// The window's state at the moment of a resize, the queries that fail then, and whether the new
// size may enter the record.
struct ResizeCase {
    const char* name;
    bool decorated;
    bool resizable;
    bool maximized;
    bool minimized;
    // Names of window queries, given to the fake so that they fail instead of answering.
    std::set<std::string> failing_queries;
    bool recorded;
    // Placed last and with a default, so that the cases which have nothing to do with full screen
    // can leave it out.
    bool full_screen = false;
};

void PrintTo(const ResizeCase& c, std::ostream* os)
{
    *os << "decorated " << c.decorated << ", resizable " << c.resizable << ", maximized " << c.maximized
        << ", minimized " << c.minimized << ", full screen " << c.full_screen << ", failing queries "
        << testing::PrintToString(c.failing_queries);
}

class WindowStateResize : public WindowStatePersistenceTest, public testing::WithParamInterface<ResizeCase> { };

TEST_P(WindowStateResize, IsRecordedOnlyForAWindowThatIsNeitherMinimisedNorCountsAsMaximised)
{
    const ResizeCase& c = GetParam();
    persistence.install(platform.app);
    // The window opens in its normal state, with all queries working, so the record starts at 1280
    // by 800. The states and failures are set afterwards and affect just the resize.
    FakeWindow& window = open_window();
    window.decorated = c.decorated;
    window.resizable = c.resizable;
    window.maximized = c.maximized;
    window.minimized = c.minimized;
    window.full_screen = c.full_screen;
    window.fail_calls() = c.failing_queries;
    window.size = { 900, 600 };
    window.emit(WindowResized { { 900, 600 } });
    // If the resize is not recorded, the width from the opening remains, so 900 or 1280 tells the
    // two outcomes apart.
    EXPECT_EQ(main_record().width, c.recorded ? 900u : 1280u);
}

// A window counts as maximised for this purpose when it is maximised, decorated and resizable
// together; without one of these its size is recorded. A query that fails is read as no. That has
// opposite effects on the result: a failed is_decorated stops the window from counting as
// maximised, and a failed is_minimized hides that it is minimised, so both sizes are recorded.
INSTANTIATE_TEST_SUITE_P(
    States, WindowStateResize,
    testing::Values(
        ResizeCase { "normal", true, true, false, false, {}, true },
        ResizeCase { "minimised", true, true, false, true, {}, false },
        ResizeCase { "maximised", true, true, true, false, {}, false },
        ResizeCase { "maximised_but_undecorated", false, true, true, false, {}, true },
        ResizeCase { "maximised_but_not_resizable", true, false, true, false, {}, true },
        ResizeCase { "failed_maximised_query_counts_as_not", true, true, true, false, { "is_maximized" }, true },
        ResizeCase { "failed_decorated_query_counts_as_not", true, true, true, false, { "is_decorated" }, true },
        ResizeCase { "failed_minimised_query_counts_as_not", true, true, false, true, { "is_minimized" }, true },
        // Full screen is the screen's size, not the user's.
        ResizeCase { "full_screen", true, true, false, false, {}, false, true },
        ResizeCase {
            "failed_full_screen_query_counts_as_not", true, true, false, false, { "is_full_screen" }, true, true }),
    fake::CaseName {});

TEST_F(WindowStatePersistenceTest, MovesOfAMinimisedWindowAreNotRecorded)
{
    persistence.install(platform.app);
    FakeWindow& window = open_window();
    // The minimised state alone must hold the move back. Otherwise the next start would try to
    // place the window at (-32000, -32000).
    window.minimized = true;
    window.emit(WindowMoved { { -32000, -32000 } });
    EXPECT_EQ(main_record().x, 100);
}

TEST_F(WindowStatePersistenceTest, MovesOfAFullScreenWindowAreNotRecorded)
{
    persistence.install(platform.app);
    FakeWindow& window = open_window();
    // Full screen puts the window at the screen's origin, which is not where the user left it, so
    // x must stay at the 100 it opened with.
    window.full_screen = true;
    window.emit(WindowMoved { { 0, 0 } });
    EXPECT_EQ(main_record().x, 100);
}

TEST_F(WindowStatePersistenceTest, ZeroSizeIsRecordedAsItComes)
{
    persistence.install(platform.app);
    FakeWindow& window = open_window();
    window.size = { 0, 0 };
    // A resize event takes zero as a size like any other. The refresh further down is stricter and
    // keeps the old size when either measure is zero.
    window.emit(WindowResized { { 0, 0 } });
    EXPECT_EQ((PhysicalSize { main_record().width, main_record().height }), (PhysicalSize { 0, 0 }));
}

TEST_F(WindowStatePersistenceTest, ResizeFallsBackToTheReportedSizeWhenMeasuringFails)
{
    persistence.install(platform.app);
    FakeWindow& window = open_window();
    // The handler normally measures the window and does not rely on the event. With the query
    // failing, the size in the event is the one source left, and it differs here from the fake's
    // own 1280 by 800.
    window.fail_calls() = { "inner_size" };
    window.emit(WindowResized { { 777, 555 } });
    EXPECT_EQ((PhysicalSize { main_record().width, main_record().height }), (PhysicalSize { 777, 555 }));
}

TEST_F(WindowStatePersistenceTest, QuittingWhileMinimisedChangesOnlyMaximized)
{
    start_with({ { "main", { 1000, 700, 10, 10, 0, 0, true, true, true, false } } });
    FakeWindow& window = open_window();
    // No event is emitted for these changes, so it is the refresh at exit that meets them. It must
    // take over the lost maximised state, but neither the 160 by 28 size nor the far-off position
    // of the minimised window.
    window.maximized = false;
    window.minimized = true;
    window.size = { 160, 28 };
    window.position = { -32000, -32000 };
    platform.shell.exit();
    EXPECT_EQ(parse_window_states(read_file(state_file())),
              (WindowStateMap { { "main", { 1000, 700, 10, 10, 0, 0, false, true, true, false } } }));
}

TEST_F(WindowStatePersistenceTest, QuittingInFullScreenKeepsTheSizeAndPlaceFromBefore)
{
    start_with({ { "main", { 1000, 700, 300, 200, 280, 180, false, true, true, false } } });
    FakeWindow& window = open_window();
    // As no event follows, the refresh at exit has to recognise full screen by itself. Taking the
    // measured values would make the next start open a normal window as large as the screen.
    window.full_screen = true;
    window.size = { 1920, 1080 };
    window.position = { 0, 0 };
    platform.shell.exit();
    EXPECT_EQ(parse_window_states(read_file(state_file())),
              (WindowStateMap { { "main", { 1000, 700, 300, 200, 280, 180, false, true, true, false } } }));
}

TEST_F(WindowStatePersistenceTest, QuittingInFullScreenEnteredFromAMaximisedWindowKeepsItMaximised)
{
    persistence.install(platform.app);
    FakeWindow& window = open_window();
    // First a move in the normal state, so that there is a known place, (400, 300), to go back to
    // once the window is maximised at (0, 0).
    window.position = { 400, 300 };
    window.emit(WindowMoved { { 400, 300 } });
    window.maximized = true;
    window.position = { 0, 0 };
    window.emit(WindowMoved { { 0, 0 } });
    window.emit(WindowResized { { 1920, 1053 } });
    // The window system tells of no maximised state while the window is full screen.
    window.maximized = false;
    window.full_screen = true;
    // A resize in full screen must not clear the recorded maximised state, although the window
    // itself now answers that it is not maximised.
    window.emit(WindowResized { { 1920, 1080 } });
    platform.shell.exit();
    // The record is copied out within this statement, so it does not refer to the temporary parse
    // result. A file that was not written would have no value to dereference.
    const SavedWindowRecord saved = parse_window_states(read_file(state_file()))->at("main");
    EXPECT_TRUE(saved.maximized);
    EXPECT_EQ((PhysicalPosition { saved.prev_x, saved.prev_y }), (PhysicalPosition { 400, 300 }));
}

// A maximised window goes back to where the user last had it outside full screen and maximised, also when
// its maximising reported no move of its own (it was maximised in full screen).
struct MaximizedPlaceCase {
    std::string_view name;
    // After the window opens at (100, 50), the moves it reports, each with whether the window was then
    // full screen and maximised; at exit it is maximised, and full screen or not.
    struct Report {
        // The place the window has and reports in this step, with the two states that hold at the
        // time of the report.
        PhysicalPosition position;
        bool full_screen;
        bool maximized;
    };
    std::vector<Report> reports;
    // The state at exit is given apart from the reports, because a window can leave full screen
    // without reporting a move.
    bool full_screen_at_exit;
    // The expected prev_x and prev_y in the file. A maximised record is restored to these, so they
    // are what the user sees after unmaximising at the next start.
    PhysicalPosition goes_back_to;

    // Defined as a friend inside the struct so that GoogleTest finds it by argument-dependent
    // lookup. It prints the reports in order, as the outcome depends on their sequence.
    friend void PrintTo(const MaximizedPlaceCase& c, std::ostream* os)
    {
        for (const Report& report : c.reports)
            *os << "(" << report.position.x << ", " << report.position.y << ")" << (report.full_screen ? " full" : "")
                << (report.maximized ? " maximised" : "") << "; ";
    }
};

class WindowStateMaximizedPlace : public WindowStatePersistenceTest,
                                  public testing::WithParamInterface<MaximizedPlaceCase> { };

TEST_P(WindowStateMaximizedPlace, IsThePlaceTheUserLastHadOutsideFullScreenAndMaximised)
{
    persistence.install(platform.app);
    FakeWindow& window = open_window();
    for (const MaximizedPlaceCase::Report& report : GetParam().reports) {
        // All three fields are brought up to date before the event, since the handler decides by
        // the window's state whether the move is the user's own.
        window.position = report.position;
        window.full_screen = report.full_screen;
        window.maximized = report.maximized;
        window.emit(WindowMoved { report.position });
    }
    // These last changes come without an event, so the refresh at exit has to notice that the
    // window is maximised and still find the right place to go back to.
    window.full_screen = GetParam().full_screen_at_exit;
    window.maximized = true;
    platform.shell.exit();
    const SavedWindowRecord saved = parse_window_states(read_file(state_file()))->at("main");
    EXPECT_TRUE(saved.maximized);
    EXPECT_EQ((PhysicalPosition { saved.prev_x, saved.prev_y }), GetParam().goes_back_to);
}

// In the case where move and maximise happen at once, (400, 300) is reported when the window is
// already maximised, and it must still count as the user's place. In the full-screen cases the
// origin is reported before the window is known to be maximised, so (0, 0) must not be taken for
// that place. An answer of (100, 50) would mean that the user's move had been lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowStateMaximizedPlace,
    testing::Values(MaximizedPlaceCase { "maximised_with_a_move",
                                         { { { 400, 300 }, false, false }, { { 0, 0 }, false, true } },
                                         false,
                                         { 400, 300 } },
                    // The window manager's shortcut that moves and maximises at once: the move is reported late.
                    MaximizedPlaceCase { "moved_and_maximised_at_once",
                                         { { { 400, 300 }, false, true }, { { 0, 0 }, false, true } },
                                         false,
                                         { 400, 300 } },
                    MaximizedPlaceCase { "maximised_in_full_screen_and_quit_there",
                                         { { { 400, 300 }, false, false }, { { 0, 0 }, true, false } },
                                         true,
                                         { 400, 300 } },
                    MaximizedPlaceCase { "maximised_in_full_screen_and_left_it_with_no_move",
                                         { { { 400, 300 }, false, false }, { { 0, 0 }, true, false } },
                                         false,
                                         { 400, 300 } },
                    MaximizedPlaceCase {
                        "maximised_in_full_screen_and_left_it_with_a_move",
                        { { { 400, 300 }, false, false }, { { 0, 0 }, true, false }, { { 0, 27 }, false, true } },
                        false,
                        { 400, 300 } }),
    fake::CaseName {});

TEST_F(WindowStatePersistenceTest, RefreshKeepsTheSizeWhenAMeasureIsZeroButTakesThePosition)
{
    SavedWindowRecord record = example_record;
    // The persistence is not installed in this test, so the record is touched by nothing but the
    // direct call below.
    FakeWindow& window = open_window("page-9");
    window.size = { 0, 500 };
    window.position = { 1, 2 };
    ASSERT_TRUE(refresh_window_state(window, record));
    // Width and height are taken as a pair: the height stays 800 and does not become 500, although
    // 500 alone would be usable. The position is judged separately and is updated, without moving
    // the old one into prev_x and prev_y.
    EXPECT_EQ(record, (SavedWindowRecord { 1280, 800, 1, 2, 320, 140, false, true, true, false }));
}

TEST_F(WindowStatePersistenceTest, CloseRequestFreezesTheRecordOfTheClosedWindow)
{
    persistence.install(platform.app);
    FakeWindow& window = open_window();
    // The size changes without a resize event, so the close request is the last chance to measure
    // it. At exit the window is gone, and the record has to keep what was taken here.
    window.size = { 1111, 777 };
    window.emit(WindowCloseRequested {});
    platform.shell.close_window("main");
    platform.shell.exit();
    EXPECT_EQ(parse_window_states(read_file(state_file())).value().at("main").width, 1111u);
}

// When the display is lost, the toolkit's backend runs the exit event from inside whichever window call
// found the connection gone, and then ends the process. A restore is then still under way: the exit event
// must still get to write the file, neither waiting for the restore nor losing the records.
TEST_F(WindowStatePersistenceTest, ExitEventFromInsideARestoreRequestStillWritesTheFile)
{
    // The current and previous positions are equal and lie on the first monitor, so the restore
    // will request the place. That request is what sets off the exit below.
    const SavedWindowRecord saved { 1000, 700, 700, 300, 700, 300, false, true, true, false };
    // The statement runs in a child process, so its changes to the fixture's objects do not reach
    // this one; the state file and the exit code do. Code 0 means that exit returned from inside
    // the request, code 1 that the restore made no request at all, and a signal that something
    // waited too long.
    EXPECT_EXIT(
        {
            // A wait for the lock ends the process with SIGALRM instead of hanging the test.
            alarm(5);
            platform.shell.on_window_created([this](platform::Window& window) {
                // The callback is registered before start_with installs the persistence, so that
                // the request handler can be in place when the restore begins. The cast relies on
                // the fake shell creating windows of the fake type.
                static_cast<FakeWindow&>(window).on_request = [this](std::string_view) {
                    platform.shell.exit();
                    std::_Exit(0);
                };
            });
            start_with({ { "main", saved } });
            open_window();
            std::_Exit(1);
        },
        testing::ExitedWithCode(0), "");
    const auto written = parse_window_states(read_file(state_file()));
    // The asserts stop the test before the record is used. The file must be complete and
    // parseable, although the process ended abruptly right after the write.
    ASSERT_TRUE(written && written->contains("main"));
    EXPECT_EQ(std::pair(written->at("main").x, written->at("main").y), std::pair(700, 300));
}

TEST_F(WindowStatePersistenceTest, FailedRefreshAtExitLeavesThePreviousFile)
{
    start_with({ { "main", example_record } });
    FakeWindow& window = open_window();
    // Set after the window has opened, so the restore is not disturbed. At exit a failed query
    // makes the refresh fail, unlike in a resize event, where the same failure is read as not
    // minimised.
    window.fail_calls() = { "is_minimized" };
    // The text is taken before the exit and compared as bytes, so even a rewrite in a different
    // form would be noticed.
    const std::string before = read_file(state_file());
    platform.shell.exit();
    EXPECT_EQ(read_file(state_file()), before);
}

TEST_F(WindowStatePersistenceTest, SaveCreatesMissingDirectories)
{
    // Replaces the directory that the constructor created by a path of three levels that do not
    // exist. state_file follows the change, so the check at the end looks in the new place.
    platform.app.dirs.config_dir = directory / "not/yet/there";
    persistence.install(platform.app);
    open_window();
    platform.shell.exit();
    // Reading a file that does not exist gives empty text, which has no parsed value, so a value
    // here shows that both the directories and the file were created.
    EXPECT_TRUE(parse_window_states(read_file(state_file())).has_value());
}

TEST_F(WindowStatePersistenceTest, WithoutAConfigurationDirectoryNothingIsReadOrWritten)
{
    // The file is put where the directory was until now. Its saved window would be restored if the
    // persistence still found it.
    write_file(state_file(), example_file);
    // The path is copied before the reset, because state_file dereferences the directory and may
    // not be called afterwards.
    const std::string written_elsewhere = state_file();
    platform.app.dirs.config_dir.reset();
    persistence.install(platform.app);
    FakeWindow& window = open_window();
    EXPECT_TRUE(window.calls().empty());
    // A size different from the file's 1280 by 800 makes a write at exit visible in the comparison
    // below.
    window.size = { 10, 10 };
    platform.shell.exit();
    EXPECT_EQ(read_file(written_elsewhere), example_file);
}

} // namespace
} // namespace kavetta::persistence
