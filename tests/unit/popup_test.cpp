/*
 * Checks what becomes of a page's request for a new window: a window, a hand-off to the system's
 * opener, or nothing. Two suites ask new_window_decision directly, passing the user's presses
 * already spent, and another reads window geometry through parse_window_features. The remaining
 * tests send requests through app::handle_new_window on a fake platform, where the decision, the
 * spent press, the window counter and the built window come together. A press is good for one
 * request only, so a test that sends several to the same platform has to give each a higher press
 * number.
 */
#include "policy/popup.h"

#include "app/carry_out.h"
#include "app/site.h"
#include "app/window_builder.h"
#include "fake/case_name.h"
#include "fake/fake_platform.h"
#include "fake/site_hosts.h"
#include "fake/temporary_directory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kavetta::policy {
namespace {

using Runs = std::vector<std::vector<std::string>>;
using Kind = platform::NewWindowResponse::Kind;

// Predicts the label of the next pop-up from the app's counter. Call it before the request is
// handled, because building the window moves the counter on.
std::string next_label(const app::App& app)
{
    return "page-" + std::to_string(app.next_page_number);
}

// A request from a page with the press the test gives it, whose opener the test holds.
platform::NewWindowRequest request_for(std::string target, const std::shared_ptr<int>& opener,
                                       platform::UserAction press = 1)
{
    // The request asks for no geometry; a test that wants some sets the features afterwards. The
    // configuration shares ownership of the opener, which lets a test see from the use count who
    // still holds it.
    return { std::move(target), std::nullopt, fake::fake_web_view_configuration(opener), press };
}

using Decided = NewWindowDecision::Kind;

// A requested address and what has to be decided for it when the press is a fresh one.
struct TargetCase {
    const char* name;
    const char* target; // "{primary}" and "{alternate}" stand for the site hosts
    Decided kind;

    // Prints the address with the hosts filled in, as the function under test receives it.
    friend void PrintTo(const TargetCase& c, std::ostream* os) { *os << '"' << fake::with_site_hosts(c.target) << '"'; }
};

class PopUpTarget : public testing::TestWithParam<TargetCase> { };

TEST_P(PopUpTarget, GivesWindowsToSiteAboutAndBlobTargetsOnly)
{
    const auto& c = GetParam();
    const std::string target = fake::with_site_hosts(c.target);
    // Nothing has been spent and the request carries press 1, so only the target can be the reason
    // for a refusal.
    const UserActions presses;
    NewWindowDecision decision = new_window_decision(app::site_addresses(), presses,
                                                     { target, std::nullopt, nullptr, 1 });

    EXPECT_EQ(decision.kind, c.kind);
    // Every target that reads as an address takes the press, whatever becomes of it.
    EXPECT_EQ(decision.spends_press, base::Url::parse(target).has_value());
    // An address to hand off is present for HandOff and absent for the two other outcomes, so a
    // caller can go by either.
    EXPECT_EQ(decision.hand_off.has_value(), c.kind == Decided::HandOff);
    if (decision.hand_off) {
        EXPECT_EQ(decision.hand_off->href(), target);
    }
    // The bridge object always carries the primary address, even for a window on the alternate site.
    EXPECT_EQ(decision.site_text, c.kind == Decided::Create ? app::primary_site().href() : "");
}

// Besides pages of the two sites, about: addresses and a blob of the site get a window. Being
// given a window is no grant of commands: the permission tests refuse print and zoom to a page at
// a blob address of the site.
INSTANTIATE_TEST_SUITE_P(
    Windows, PopUpTarget,
    testing::Values(TargetCase { "primary_site", "https://{primary}/rota?week=3#today", Decided::Create },
                    TargetCase { "alternate_site", "https://{alternate}/news", Decided::Create },
                    TargetCase { "about_blank", "about:blank", Decided::Create },
                    TargetCase { "about_srcdoc", "about:srcdoc", Decided::Create },
                    TargetCase { "blob_of_the_site", "blob:https://{primary}/3f1d", Decided::Create }),
    fake::CaseName {});

// The host and the scheme both have to be the site's. A sub-domain of it, or the same host over
// plain http, leaves the app like any foreign website, and so do mail and telephone addresses.
INSTANTIATE_TEST_SUITE_P(HandedOff, PopUpTarget,
                         testing::Values(TargetCase { "another_host", "https://elsewhere.example/", Decided::HandOff },
                                         TargetCase { "sub_domain_of_the_site", "https://www.{primary}/",
                                                      Decided::HandOff },
                                         TargetCase { "site_host_over_http", "http://{primary}/", Decided::HandOff },
                                         TargetCase { "mail", "mailto:helpdesk@example.org", Decided::HandOff },
                                         TargetCase { "telephone", "tel:+44", Decided::HandOff }),
                         fake::CaseName {});

// The rows differ in what they cost. "data:text/html,hi" parses as an address, so it is refused
// and still takes the press; the empty text and "not a url" do not parse and leave the press for
// another request.
INSTANTIATE_TEST_SUITE_P(Refused, PopUpTarget,
                         testing::Values(TargetCase { "local_page", "app://localhost/index.html", Decided::Refuse },
                                         TargetCase { "data", "data:text/html,hi", Decided::Refuse },
                                         TargetCase { "file", "file:///etc/passwd", Decided::Refuse },
                                         TargetCase { "javascript", "javascript:alert(1)", Decided::Refuse },
                                         TargetCase { "empty", "", Decided::Refuse },
                                         TargetCase { "not_a_url", "not a url", Decided::Refuse }),
                         fake::CaseName {});

// Press numbers rise from one press to the next, and an action of 0 means that the request came
// without any press.
struct PressCase {
    const char* name;
    platform::UserAction spent_before; // 0: no press spent yet
    platform::UserAction action;
    bool granted;

    friend void PrintTo(const PressCase& c, std::ostream* os)
    {
        *os << "press " << c.action << " after press " << c.spent_before;
    }
};

class PopUpPress : public testing::TestWithParam<PressCase> { };

TEST_P(PopUpPress, GivesOneWindowOrHandOffForEachPressAndNoneWithout)
{
    const auto& c = GetParam();
    UserActions presses;
    // Spending 0 leaves things as they were at the start, which lets the rows without an earlier
    // press run through the same line: press 100 is still granted afterwards.
    presses.spend(c.spent_before);
    // The target about:blank gets a window whenever the press allows it, so the press alone
    // decides the outcome.
    NewWindowDecision decision = new_window_decision(app::site_addresses(), presses,
                                                     { "about:blank", std::nullopt, nullptr, c.action });
    EXPECT_EQ(decision.kind, c.granted ? Decided::Create : Decided::Refuse);
    // A request turned away for its press spends nothing, so the last spent number does not move
    // back when an older press arrives late.
    EXPECT_EQ(decision.spends_press, c.granted);
}

// A press counts only when its number is above the last one spent. After press 100, 101 is
// granted, while 100 and 99 are not. With nothing spent, 0 is still refused, because it is not
// above 0.
INSTANTIATE_TEST_SUITE_P(Cases, PopUpPress,
                         testing::Values(PressCase { "no_press", 0, 0, false },
                                         PressCase { "a_new_press", 0, 100, true },
                                         PressCase { "the_press_again", 100, 100, false },
                                         PressCase { "an_earlier_press_late", 100, 99, false },
                                         PressCase { "the_next_press", 100, 101, true }),
                         fake::CaseName {});

// Follows the counter through four requests. Offsets 0 and 1 are built and closed, offset 2 fails
// to build and offset 3 is built, so neither a closed window nor a failed one gives its label
// back.
TEST(PopUp, NumbersWindowsFromTheSharedCounterAndSpendsANumberOnAFailedBuild)
{
    fake::FakePlatform platform;
    // The test's own pointer is one of the two owners counted at the end; the other is the window
    // that is still open.
    auto opener = std::make_shared<int>();
    // Taken before the first request, because each one moves the counter. The labels are worked
    // out from here so that the test does not depend on the number the app starts with.
    std::uint64_t first = platform.app.next_page_number;
    auto label = [first](std::uint64_t offset) { return "page-" + std::to_string(first + offset); };

    // Each request in this test has its own press, from 1 to 4. A repeated one would be refused
    // for the press and would use up no number.
    EXPECT_EQ(app::handle_new_window(platform.app, request_for("about:blank", opener, 1)).kind, Kind::Create);
    EXPECT_EQ(app::handle_new_window(platform.app, request_for(app::primary_site().href(), opener, 2)).kind,
              Kind::Create);
    platform.shell.close_window(label(0));
    platform.shell.close_window(label(1));

    platform.shell.fail_create_window = true;
    // A window that cannot be built is answered like a refused one. The press is fresh and the
    // target allowed, so the failed build is the only cause.
    EXPECT_EQ(app::handle_new_window(platform.app, request_for("about:blank", opener, 3)).kind, Kind::Refuse);
    platform.shell.fail_create_window = false;

    auto response = app::handle_new_window(platform.app, request_for("about:blank", opener, 4));
    ASSERT_EQ(response.kind, Kind::Create);
    EXPECT_EQ(response.window->label(), label(3));
    // The label of the failed build is in the list too, which shows that the shell was asked for
    // it and that the next request did not try it again.
    EXPECT_EQ(platform.shell.requested_labels(), (std::vector<std::string> { label(0), label(1), label(2), label(3) }));
    // Only the open window still holds the opener.
    EXPECT_EQ(opener.use_count(), 2);
}

// Puts the press rule to the app as a whole, where the last spent press is remembered from one
// request to the next. The order of the requests is therefore part of the test.
TEST(PopUp, GivesOneWindowOrHandOffForEachPressAndNoneWithout)
{
    fake::FakePlatform platform;
    auto opener = std::make_shared<int>();
    auto request = [&opener](std::string target, platform::UserAction press) {
        return request_for(std::move(target), opener, press);
    };

    EXPECT_EQ(app::handle_new_window(platform.app, request("about:blank", 0)).kind, Kind::Refuse);
    // A hand-off is answered with Refuse as well, since the page gets no window out of it. Only
    // the launcher's runs, checked at the end, tell it from a request that was dropped.
    EXPECT_EQ(app::handle_new_window(platform.app, request("https://elsewhere.example/1", 100)).kind, Kind::Refuse);
    EXPECT_EQ(app::handle_new_window(platform.app, request("https://elsewhere.example/2", 100)).kind, Kind::Refuse);
    // The hand-off has used up press 100, so the site page cannot have a window for it: windows
    // and hand-offs draw on the same press.
    EXPECT_EQ(app::handle_new_window(platform.app, request(app::primary_site().href(), 100)).kind, Kind::Refuse);
    EXPECT_EQ(app::handle_new_window(platform.app, request(app::primary_site().href(), 101)).kind, Kind::Create);
    EXPECT_EQ(app::handle_new_window(platform.app, request("about:blank", 101)).kind, Kind::Refuse);

    // Only the first address was launched; the second came with the same press. The "--" ends the
    // options of the command, so the address after it is read as an argument whatever it begins
    // with.
    EXPECT_EQ(platform.launcher.runs, (Runs { { "/usr/bin/gio", "open", "--", "https://elsewhere.example/1" } }));
    // The one window comes from press 101. The requests before and after it built none.
    EXPECT_EQ(platform.shell.windows().size(), 1U);
}

// Sends one request with features through the app and reads the result from the options the window
// was created with.
TEST(PopUp, BuildsTheWindowWithThePrimarySiteAndTheRequestedGeometry)
{
    fake::FakePlatform platform;
    auto opener = std::make_shared<int>();
    std::string label = next_label(platform.app);
    // The site address ends in a slash, so "print" becomes its path. The alternate site is used so
    // that the script check below can tell the requested site from the primary one.
    platform::NewWindowRequest request = request_for(app::alternate_site().href() + "print", opener);
    request.features = "width=500,height=400,left=120,top=80";

    ASSERT_EQ(app::handle_new_window(platform.app, std::move(request)).kind, Kind::Create);
    auto* window = platform.shell.find_fake_window(label);
    ASSERT_NE(window, nullptr);
    const auto& options = window->options();
    // The window is not created with the requested address as its start page, even though the
    // target here is a page of the alternate site.
    EXPECT_EQ(options.start_url, "about:blank");
    // The bridge object always carries the primary address, even for a window on the alternate site.
    EXPECT_NE(options.top_frame_script.find(app::primary_site().href()), std::string::npos);
    EXPECT_EQ(options.top_frame_script.find(app::alternate_site().href()), std::string::npos);
    // The size from the features goes into requested_inner_size and leaves inner_size unset. A
    // reader of the options has to look at the field that belongs to pop-ups.
    EXPECT_FALSE(options.inner_size);
    EXPECT_EQ(options.requested_inner_size.width, 500);
    EXPECT_EQ(options.requested_inner_size.height, 400);
    // The position is optional, so it has to be there before the coordinates are read; the size is
    // checked without such a step.
    ASSERT_TRUE(options.position);
    EXPECT_EQ(options.position->x, 120);
    EXPECT_EQ(options.position->y, 80);
    EXPECT_FALSE(options.min_inner_size);
    // The pop-up lives by the pop-up rules: another HTTPS host is allowed there.
    EXPECT_TRUE(window->events()->navigation_requested(
        { .address = "https://elsewhere.example/", .start = platform::NavigationStart::User, .user_action = 1 }));
    // The navigation was allowed inside the pop-up and not opened by the system as well.
    EXPECT_TRUE(platform.launcher.runs.empty());
}

// Width and height are separate optionals because either may be given alone. The position is a
// single optional pair, as it exists only when both coordinates do.
struct FeaturesCase {
    const char* name;
    std::string features;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<std::pair<double, double>> position;
    friend void PrintTo(const FeaturesCase& c, std::ostream* os) { *os << '"' << c.features << '"'; }
};

class PopUpFeatures : public testing::TestWithParam<FeaturesCase> { };

TEST_P(PopUpFeatures, ReadsTheGeometryAFeaturesStringAsksFor)
{
    const FeaturesCase& c = GetParam();
    auto requested = parse_window_features(c.features);
    // The optional itself is compared, so a side that was not given differs from one that is 0.
    EXPECT_EQ(requested.size.width, c.width);
    EXPECT_EQ(requested.size.height, c.height);
    if (c.position) {
        // Without this stop, the coordinates below would be read from an empty optional.
        ASSERT_TRUE(requested.position);
        EXPECT_EQ(requested.position->x, c.position->first);
        EXPECT_EQ(requested.position->y, c.position->second);
    } else {
        EXPECT_FALSE(requested.position);
    }
}

constexpr std::nullopt_t none = std::nullopt;

// Names are read in any case, and a number ends at the first character that does not belong to it,
// so "Height=480px" gives 480. Values are then brought into range: a width of 5 and a height of
// -40 both become 100, and the twenty-digit width becomes a million. A coordinate without a number
// counts as not given, so "left=,top=3" yields no position.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopUpFeatures,
    testing::Values(
        FeaturesCase { "size", "width=500,height=400", 500, 400, none },
        FeaturesCase { "position", "left=0,top=0", none, none, { { 0, 0 } } },
        FeaturesCase { "size_and_position", "left=300,top=200,width=1280,height=800", 1280, 800, { { 300, 200 } } },
        FeaturesCase { "names_in_any_case_and_units_after_the_number", "  WIDTH = 640 ,\tHeight=480px,resizable", 640,
                       480, none },
        FeaturesCase { "synonyms", "innerWidth=320,innerHeight=240,screenX=10,screenY=20", 320, 240, { { 10, 20 } } },
        FeaturesCase { "spaces_between_pairs", "width=500 height=400 left=7 top=8", 500, 400, { { 7, 8 } } },
        FeaturesCase { "a_later_pair_wins", "width=500,height=400,width=600", 600, 400, none },
        // Browsers keep a window at least 100 x 100 and never left of or above the screen.
        FeaturesCase { "smallest_window", "width=5,height=-40,left=-300,top=-1", 100, 100, { { 0, 0 } } },
        FeaturesCase { "huge_width", "width=99999999999999999999,height=400", 1e6, 400, none },
        // Each side stands alone; a position needs both its coordinates.
        FeaturesCase { "width_alone", "width=500", 500, none, none },
        FeaturesCase { "height_alone_with_a_position", "top=0,left=0,height=401", none, 401, { { 0, 0 } } },
        FeaturesCase { "half_a_position", "left=10", none, none, none },
        FeaturesCase { "sides_and_coordinates_that_are_no_number", "width=wide,height=400,left=,top=3", none, 400,
                       none },
        FeaturesCase { "names_without_values", "width,height", none, none, none },
        FeaturesCase { "empty", "", none, none, none }, FeaturesCase { "a_flag", "noopener", none, none, none },
        FeaturesCase { "separators_only", "=,=,==", none, none, none }),
    fake::CaseName {});

// The feature strings of the web-platform-tests suite for window.open's width and height: the
// tokenization, numbers with other characters after them, values that are no number and negative ones.
INSTANTIATE_TEST_SUITE_P(WebPlatformTests, PopUpFeatures,
                         testing::Values(FeaturesCase { "spaces_around", " width = 401 ", 401, none, none },
                                         FeaturesCase { "double_equals", "width==401", 401, none, none },
                                         FeaturesCase { "newline_before", "\nwidth=401", 401, none, none },
                                         FeaturesCase { "tab_around_equals", "width\t=\t401", 401, none, none },
                                         FeaturesCase { "comma_before", ",width=401", 401, none, none },
                                         FeaturesCase { "comma_after", "width=401,,", 401, none, none },
                                         FeaturesCase { "upper_case_inner_height", "INNERHEIGHT=402", none, 402, none },
                                         FeaturesCase { "comma_ends_the_name", "width,=401", none, none, none },
                                         FeaturesCase { "fraction", "width=401.5", 401, none, none },
                                         FeaturesCase { "exponent", "width=401e1", 401, none, none },
                                         FeaturesCase { "letters_after", "height=402LLl", none, 402, none },
                                         FeaturesCase { "caret_after", "height=402^4", none, 402, none },
                                         FeaturesCase { "star_after", "width=401*3", 401, none, none },
                                         FeaturesCase { "slash_after", "width=401/5", 401, none, none },
                                         FeaturesCase { "zero_width", "height=401,width=0", none, 401, none },
                                         FeaturesCase { "zero_height", "height=0,width=401", 401, none, none },
                                         FeaturesCase { "slash_before", "width=/404", none, none, none },
                                         FeaturesCase { "underscore_before", "width=_404", none, none, none },
                                         FeaturesCase { "letter_before", "height=L404", none, none, none },
                                         FeaturesCase { "negative_width", "width=-404", 100, none, none },
                                         FeaturesCase { "negative_height_with_a_fraction", "height=-404.5", none, 100,
                                                        none },
                                         FeaturesCase { "negative_with_an_exponent", "width=-404e1", 100, none, none }),
                         fake::CaseName {});

// The title a page reports and the title its window has to show for it.
struct TitleCase {
    const char* name;
    const char* page_title;
    const char* window_title;

    friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << "page title \"" << c.page_title << '"'; }
};

class PopUpTitle : public testing::TestWithParam<TitleCase> { };

// Sends the title through the window's event, the way a page's change of title arrives, and reads
// what the window was given.
TEST_P(PopUpTitle, AnUntitledPageGivesTheWindowTheProductName)
{
    const auto& c = GetParam();
    fake::FakePlatform platform;
    auto opener = std::make_shared<int>();
    std::string label = next_label(platform.app);
    ASSERT_EQ(app::handle_new_window(platform.app, request_for("about:blank", opener)).kind, Kind::Create);
    auto* window = platform.shell.find_fake_window(label);
    ASSERT_NE(window, nullptr);
    window->events()->title_changed(c.page_title);
    EXPECT_EQ(window->title, c.window_title);
}

// Only an empty title is replaced by the product name. The single space is kept, so the rule asks
// whether the title is empty and trims nothing.
INSTANTIATE_TEST_SUITE_P(Cases, PopUpTitle,
                         testing::Values(TitleCase { "own_title", "Rota", "Rota" },
                                         TitleCase { "empty_title", "", "Kavetta" },
                                         TitleCase { "blank_title", " ", " " }),
                         fake::CaseName {});

TEST(PopUp, MayBeClosedByAPageWhereTheMainWindowNeverIs)
{
    fake::TemporaryDirectory home;
    fake::FakePlatform platform;
    platform.app.dirs.config_dir = home / "config";
    // The main window comes from setup. The pop-up tests above leave this out because handling a
    // new window request does not depend on it.
    ASSERT_TRUE(app::setup(platform.app));
    std::string label = next_label(platform.app);
    ASSERT_EQ(
        app::handle_new_window(platform.app, request_for(app::primary_site().href(), std::make_shared<int>())).kind,
        Kind::Create);

    auto* main = platform.shell.find_fake_window("main");
    auto* pop_up = platform.shell.find_fake_window(label);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(pop_up, nullptr);
    // The permission belongs to the window and not to the page: the pop-up shows a page of the
    // primary site and may still be closed by it.
    EXPECT_FALSE(main->options().page_may_close);
    EXPECT_TRUE(pop_up->options().page_may_close);
}

// Compares the scripts of three generations: the main window, its pop-up, and the pop-ups which
// that one may open in turn.
TEST(PopUp, EveryWindowKnowsTheScriptOfThePopUpsItsPagesOpen)
{
    // A window-state file without the marker: the main window runs on the alternate site.
    fake::TemporaryDirectory home;
    fake::FakePlatform platform;
    platform.app.dirs.config_dir = home / "config";
    // The state file is written before setup runs, and an output stream creates no directories, so
    // the directory has to be made here.
    ASSERT_EQ(::mkdir(platform.app.dirs.config_dir->c_str(), 0777), 0);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before setup reads it.
    std::ofstream(*platform.app.dirs.config_dir + "/.window-state.json") << "{}";
    ASSERT_TRUE(app::setup(platform.app));
    std::string label = next_label(platform.app);
    ASSERT_EQ(app::handle_new_window(platform.app, request_for("about:blank", std::make_shared<int>())).kind,
              Kind::Create);

    const auto& main = platform.shell.find_fake_window("main")->options();
    const auto& pop_up = platform.shell.find_fake_window(label)->options();
    // Confirms that the main window does run on the alternate site. Otherwise its own script could
    // equal the pop-up's, and the comparison below would not notice if the wrong one had been
    // passed on.
    EXPECT_NE(main.top_frame_script.find(app::alternate_site().href()), std::string::npos);
    // What an opener's page writes into its pop-up before the pop-up's window exists gets the pop-up's
    // own script, and a pop-up's pop-ups the same again.
    EXPECT_EQ(main.pop_up_script, pop_up.top_frame_script);
    // A pop-up passes on the script it runs itself, so the chain stays the same however deep it
    // goes.
    EXPECT_EQ(pop_up.pop_up_script, pop_up.top_frame_script);
    // The two comparisons above would also hold if every pop-up script carried the alternate
    // address. This one settles that it is the primary, even though the opener runs on the
    // alternate site.
    EXPECT_NE(pop_up.top_frame_script.find(app::primary_site().href()), std::string::npos);
}

} // namespace
} // namespace kavetta::policy
