/*
 * Runs the navigation policy on literal addresses and checks its verdicts: let a window go there,
 * give the address to the system, refuse it, record the moved marker, or open, download or refuse
 * a response. Each table row holds an input and the expected verdict, and the test body under the
 * same fixture fills in the site hosts where a row may use them, parses the address and asks the
 * policy. For a navigation, the body also builds a new context from the site addresses, the
 * presses spent so far and a flag saying that pop-ups show only site or local pages. Nothing is
 * carried from one row to the next, so rows can run alone or in any order. Most address rows go
 * through navigate(), which turns the policy's separate answers into one Outcome.
 */
#include "policy/navigation.h"

#include "app/site.h"
#include "fake/case_name.h"
#include "fake/site_hosts.h"

#include <gtest/gtest.h>

namespace kavetta::policy {
namespace {

// Folds the policy's allow flag and optional hand-off address into one value, so that a table row
// can state the expectation in a word. Allowed comes first and is therefore what a
// value-initialised Decision holds.
enum class Outcome {
    Allowed,
    HandedOffAndRefused,
    Refused, // refused with nothing given to the system
};

// The marker is kept beside the outcome and not folded into it, since navigate() copies it on all
// three paths. A refused navigation that still recorded the marker would therefore show up in the
// test.
struct Decision {
    Outcome outcome;
    bool marker_recorded;
};

using platform::NavigationStart;

// One navigation by the user's first press in a window of the given kind, with no pop-up that shows a
// page of another origin.
Decision navigate(WindowKind window, const std::string& address_text)
{
    auto address = base::Url::parse(address_text);
    if (!address) {
        ADD_FAILURE() << address_text << ": " << address.error().description;
        // This empty Decision reads as Allowed with no marker. The failure recorded on the line
        // before is what fails the test, so a row that expects Allowed cannot pass with an address
        // that does not parse.
        return {};
    }
    // Nothing has been spent, so press 1 below counts as a new press and can carry a hand-off.
    // Each call makes its own presses, and the main window and the pop-up therefore start from the
    // same state.
    const UserActions presses;
    // The braces hold the context in order: the site's addresses, the presses spent, and true for
    // "pop-ups show only site or local pages". With false in the last place the moved marker would
    // not be recorded, as NavigationMovedWithPopUp checks.
    NavigationDecision decision = navigation_decision({ app::site_addresses(), presses, true }, window,
                                                      NavigationStart::User, 1, *address);
    if (decision.allow) {
        // Allowing and handing off are independent members of the result, and Outcome has no value
        // for both at once. Without this check such a result would be folded into Allowed and pass
        // unseen.
        EXPECT_FALSE(decision.hand_off) << address_text << " was allowed and also handed off";
        return { Outcome::Allowed, decision.record_move };
    }
    if (!decision.hand_off)
        return { Outcome::Refused, decision.record_move };
    // The system must be given the whole address, query included, and not a shortened or altered
    // one. The comparison is with the text of the row after the hosts are filled in, so a row that
    // expects a hand-off has to be written in the form href() gives. Allowed rows return earlier
    // and are not held to this.
    EXPECT_EQ(decision.hand_off->href(), address_text);
    return { Outcome::HandedOffAndRefused, decision.record_move };
}

// Gives the failure messages a readable outcome, as a scoped enum has no text of its own to
// stream.
const char* name(Outcome outcome)
{
    // There is no default branch, which lets a compiler that checks switches warn when an
    // enumerator is added without a text here.
    switch (outcome) {
    case Outcome::Allowed: return "allowed";
    case Outcome::HandedOffAndRefused: return "handed off and refused";
    case Outcome::Refused: return "refused";
    }
    // Reached only by a value that matches no enumerator; without it such a value would run off
    // the end of a function that must return something.
    return "?";
}

// Short forms that keep the table rows narrow. LocalPageStartCase has a bool member called allowed
// and PressCase one called handed_off; inside those structs the member hides the constant, and
// their rows hold plain true or false.
constexpr auto allowed = Outcome::Allowed;
constexpr auto handed_off = Outcome::HandedOffAndRefused;
constexpr auto refused = Outcome::Refused;

struct AddressCase {
    // Every case struct here has a member of this name, and one generator, fake::CaseName, names
    // the tests of all the suites. GoogleTest needs the names within one instantiation to differ.
    // The same name may return under another prefix, as another_host does in OtherHosts and
    // PlainHttp.
    const char* name;
    const char* address; // "{primary}" and "{alternate}" stand for the site hosts
    Outcome main;
    Outcome pop_up;
    // Left out of a row, this still asserts something: the marker must not be recorded. The row
    // alternate_with_a_moved_query relies on that, since it carries moved=1 on the alternate site
    // and expects no marker.
    bool marker_in_main = false;

    // GoogleTest finds this overload by the argument's type and uses it when it prints the
    // parameter. It shows the address with its real hosts, where the default would be a dump of
    // the struct's bytes.
    friend void PrintTo(const AddressCase& c, std::ostream* os) { *os << fake::with_site_hosts(c.address); }
};

class NavigationAddress : public testing::TestWithParam<AddressCase> { };

// Several tables are instantiated on this one body, so a new kind of address needs rows and no
// code. Each row is decided twice, once for each window, both times as the user's first press.
TEST_P(NavigationAddress, DecidesEachKindOfAddressForBothKindsOfWindow)
{
    const auto& c = GetParam();
    std::string address = fake::with_site_hosts(c.address);
    Decision main = navigate(WindowKind::Main, address);
    EXPECT_EQ(main.outcome, c.main) << "main window, " << address << ": " << name(main.outcome);
    EXPECT_EQ(main.marker_recorded, c.marker_in_main) << "main window, " << address;
    Decision pop_up = navigate(WindowKind::PopUp, address);
    EXPECT_EQ(pop_up.outcome, c.pop_up) << "pop-up window, " << address << ": " << name(pop_up.outcome);
    EXPECT_FALSE(pop_up.marker_recorded) << "pop-up window, " << address;
}

// Either site's origin, with any path, query or fragment.
INSTANTIATE_TEST_SUITE_P(
    SiteOrigins, NavigationAddress,
    testing::Values(AddressCase { "primary_root", "https://{primary}/", allowed, allowed },
                    AddressCase { "primary_path_query_and_fragment",
                                  "https://{primary}/rota/week?team=north&view=list#today", allowed, allowed },
                    AddressCase { "primary_default_port_written_out", "https://{primary}:443/", allowed, allowed },
                    AddressCase { "alternate_root", "https://{alternate}/", allowed, allowed },
                    AddressCase { "alternate_with_a_moved_query", "https://{alternate}/a%20b?moved=1#x", allowed,
                                  allowed }),
    fake::CaseName {});

// The moved signal: only the primary site, only the main window.
INSTANTIATE_TEST_SUITE_P(
    MovedSignal, NavigationAddress,
    testing::Values(AddressCase { "primary_root_moved", "https://{primary}/?moved=1", allowed, allowed, true },
                    AddressCase { "primary_path_moved_among_pairs", "https://{primary}/welcome?a=2&moved=1#top",
                                  allowed, allowed, true }),
    fake::CaseName {});

// A site host on another port, a sub-domain, another host, an IP address.
INSTANTIATE_TEST_SUITE_P(
    OtherHosts, NavigationAddress,
    testing::Values(AddressCase { "site_host_on_another_port", "https://{primary}:8443/", handed_off, allowed },
                    AddressCase { "sub_domain_of_the_site", "https://www.{primary}/", handed_off, allowed },
                    AddressCase { "site_host_as_a_prefix", "https://{primary}.evil.example/", handed_off, allowed },
                    AddressCase { "another_host", "https://elsewhere.example/staff", handed_off, allowed },
                    AddressCase { "ip_address", "https://[::1]/", handed_off, allowed }),
    fake::CaseName {});

// Plain HTTP, the site hosts included.
INSTANTIATE_TEST_SUITE_P(
    PlainHttp, NavigationAddress,
    testing::Values(AddressCase { "primary_host", "http://{primary}/", handed_off, handed_off },
                    AddressCase { "alternate_host_moved", "http://{alternate}/?moved=1", handed_off, handed_off },
                    AddressCase { "another_host", "http://elsewhere.example/", handed_off, handed_off }),
    fake::CaseName {});

// Local pages: the private scheme at app://localhost alone, and in the main window only where the
// program takes it (below), not at a press in a page. The program serves nothing over the web, so an
// app.localhost address is any other web address.
INSTANTIATE_TEST_SUITE_P(
    LocalPages, NavigationAddress,
    testing::Values(
        AddressCase { "private_scheme", "app://localhost/index.html", refused, allowed },
        AddressCase { "private_scheme_missing_page", "app://localhost/missing.html?x#y", refused, allowed },
        AddressCase { "private_scheme_another_host", "app://evil.example/index.html", refused, refused },
        AddressCase { "app_localhost_over_http", "http://app.localhost:8080/index.html", handed_off, handed_off },
        AddressCase { "app_localhost_over_https", "https://app.localhost/", handed_off, allowed },
        AddressCase { "app_localhost_over_ftp", "ftp://app.localhost/", refused, refused },
        AddressCase { "app_localhost_as_a_prefix", "https://app.localhost.evil.example/", handed_off, allowed },
        AddressCase { "app_localhost_in_the_path", "https://evil.example/app.localhost", handed_off, allowed },
        AddressCase { "app_localhost_in_the_query", "https://evil.example/?host=app.localhost", handed_off, allowed }),
    fake::CaseName {});

// about and blob: in the main window only a site's documents. An about:blank document takes the origin of
// whichever page sent the window there, which the web view does not say.
INSTANTIATE_TEST_SUITE_P(
    AboutAndBlob, NavigationAddress,
    testing::Values(AddressCase { "about_blank", "about:blank", refused, allowed },
                    AddressCase { "about_blank_with_a_fragment", "about:blank#x", refused, allowed },
                    AddressCase { "about_srcdoc", "about:srcdoc", allowed, allowed },
                    AddressCase { "blob_of_the_site", "blob:https://{primary}/0b3f5c4e-59a1-4c70-8f1e-2a9d6f0c7b11",
                                  allowed, allowed },
                    AddressCase { "blob_of_the_alternate_site", "blob:https://{alternate}/0b3f5c4e", allowed, allowed },
                    AddressCase { "blob_of_another_host", "blob:https://elsewhere.example/0b3f5c4e", refused, allowed },
                    AddressCase { "blob_of_a_site_host_over_http", "blob:http://{primary}/0b3f5c4e", refused, allowed },
                    AddressCase { "blob_of_a_local_page", "blob:app://localhost/0b3f5c4e", refused, allowed }),
    fake::CaseName {});

// Mail and telephone links, in every window.
INSTANTIATE_TEST_SUITE_P(MailAndTelephone, NavigationAddress,
                         testing::Values(AddressCase { "mail", "mailto:helpdesk@example.org?subject=Rota%20change",
                                                       handed_off, handed_off },
                                         AddressCase { "telephone", "tel:+44-20-7946-0000", handed_off, handed_off }),
                         fake::CaseName {});

// Everything else is refused and never reaches the system.
INSTANTIATE_TEST_SUITE_P(
    Refused, NavigationAddress,
    testing::Values(AddressCase { "data", "data:text/html,<script>alert(1)</script>", refused, refused },
                    AddressCase { "file", "file:///etc/passwd", refused, refused },
                    AddressCase { "javascript", "javascript:alert(document.cookie)", refused, refused },
                    AddressCase { "ftp_to_the_site", "ftp://{primary}/", refused, refused },
                    AddressCase { "secure_web_socket_to_the_site", "wss://{primary}/socket", refused, refused },
                    AddressCase { "web_socket", "ws://elsewhere.example/", refused, refused },
                    AddressCase { "another_programs_scheme", "zoommtg://zoom.us/join?confno=1", refused, refused },
                    AddressCase { "scheme_that_looks_like_an_option", "x-kavetta-evil:--help", refused, refused },
                    AddressCase { "https_with_a_suffix", "httpsx://{primary}/", refused, refused },
                    AddressCase { "mailto_with_a_suffix", "mailto2:someone@example.org", refused, refused }),
    fake::CaseName {});

struct MovedPairCase {
    const char* name;
    // Appended directly to the path, so it has to bring its own "?" or "#". For example,
    // "?a=2&moved=1#top" makes "/welcome?a=2&moved=1#top".
    const char* after_path;
    bool recorded;

    // PrintToString puts the text in quotes, so that a row whose difference is a trailing sign or
    // a missing part can be read in the output.
    friend void PrintTo(const MovedPairCase& c, std::ostream* os) { *os << testing::PrintToString(c.after_path); }
};

class NavigationMovedPair : public testing::TestWithParam<MovedPairCase> { };

// Window, host, path and press stay the same in every row, so a different result can come only
// from the text after the path. The navigation must be allowed in all of them: the pair decides
// whether the marker is recorded, not whether the window may go there.
TEST_P(NavigationMovedPair, FindsTheMovedPairInThePrimarySitesQuery)
{
    const auto& c = GetParam();
    // The first literal is made a std::string because two C strings cannot be joined with "+". The
    // host is filled in after the joining.
    std::string address = fake::with_site_hosts(std::string("https://{primary}/welcome") + c.after_path);
    Decision decision = navigate(WindowKind::Main, address);
    EXPECT_EQ(decision.outcome, Outcome::Allowed) << address;
    EXPECT_EQ(decision.marker_recorded, c.recorded) << address;
}

// One matching pair anywhere in the query is enough, and a pair with another value does not cancel
// it, whichever comes first. Names and values are compared after percent-decoding: "%31" is "1"
// and "%76" is "v", so "?mo%76ed=1" counts as moved=1. Empty pieces between "&" signs are passed
// over.
INSTANTIATE_TEST_SUITE_P(Recorded, NavigationMovedPair,
                         testing::Values(MovedPairCase { "alone", "?moved=1", true },
                                         MovedPairCase { "after_another_pair", "?a=2&moved=1", true },
                                         MovedPairCase { "before_a_fragment", "?a=2&moved=1#section", true },
                                         MovedPairCase { "value_percent_encoded", "?moved=%31", true },
                                         MovedPairCase { "name_percent_encoded", "?mo%76ed=1", true },
                                         MovedPairCase { "first_of_two", "?moved=1&moved=0", true },
                                         MovedPairCase { "second_of_two", "?moved=0&moved=1", true },
                                         MovedPairCase { "among_empty_pairs", "?&&moved=1&&", true }),
                         fake::CaseName {});

// The match is on exact text, so "01", "Moved" and a value with a space at either end all fail;
// "+" decodes to a space. The query is split before it is decoded: "?moved%3D1" holds no "=" to
// split at and is one long name. Splitting at the first "=" makes the value of "?moved=1=" the
// text "1=". The "%00" row fails a comparison that stops at a NUL, and text after "#" is not part
// of the query at all.
INSTANTIATE_TEST_SUITE_P(NotRecorded, NavigationMovedPair,
                         testing::Values(MovedPairCase { "value_with_an_equals_sign", "?moved=1=", false },
                                         MovedPairCase { "value_zero", "?moved=0", false },
                                         MovedPairCase { "value_with_a_leading_zero", "?moved=01", false },
                                         MovedPairCase { "value_with_a_trailing_space", "?moved=1+", false },
                                         MovedPairCase { "value_with_a_leading_space", "?moved=+1", false },
                                         MovedPairCase { "value_with_an_encoded_space", "?moved=1%20", false },
                                         MovedPairCase { "name_capitalised", "?Moved=1", false },
                                         MovedPairCase { "name_in_capitals", "?MOVED=1", false },
                                         MovedPairCase { "name_without_a_value", "?moved", false },
                                         MovedPairCase { "empty_value", "?moved=", false },
                                         MovedPairCase { "equals_sign_encoded", "?moved%3D1", false },
                                         MovedPairCase { "name_with_a_leading_space", "?+moved=1", false },
                                         MovedPairCase { "value_with_a_nul", "?moved=1%00", false },
                                         MovedPairCase { "value_not_utf8", "?moved=%FF", false },
                                         MovedPairCase { "empty_query", "?", false },
                                         MovedPairCase { "no_query", "", false },
                                         MovedPairCase { "in_the_fragment", "#moved=1", false },
                                         MovedPairCase { "query_in_the_fragment", "#?moved=1", false },
                                         MovedPairCase { "fragment_after_a_query", "?x=1#moved=1", false },
                                         MovedPairCase { "pair_in_the_fragment", "?x=1#&moved=1", false }),
                         fake::CaseName {});

// What else may be open when the main window is sent to the primary site with moved=1: (what a pop-up
// shows, whether the marker is recorded). A page of another origin in a pop-up can send the main window
// there through window.opener.
struct MovedWithPopUpCase {
    const char* name;
    const char* pop_up_shows; // "{primary}" and "{alternate}" stand for the site hosts
    bool recorded;

    friend void PrintTo(const MovedWithPopUpCase& c, std::ostream* os) { *os << fake::with_site_hosts(c.pop_up_shows); }
};

class NavigationMovedWithPopUp : public testing::TestWithParam<MovedWithPopUpCase> { };

// Two policy functions are joined here as a caller would join them. The first judges what the
// pop-up shows, and the second is given just the resulting flag, never the pop-up's address. A
// foreign page costs the marker alone; the navigation itself is allowed in every row.
TEST_P(NavigationMovedWithPopUp, TakesTheSignalOnlyWhileNoPopUpShowsAPageOfAnotherOrigin)
{
    const auto& c = GetParam();
    auto address = base::Url::parse(fake::with_site_hosts("https://{primary}/?moved=1"));
    ASSERT_TRUE(address);
    const UserActions presses;
    // Takes the shown address as text, without the parsing step used for the target. "about:blank"
    // counts as neither a site page nor a local one, so it holds the marker back just as a foreign
    // page does.
    const bool only_site_pages = shows_site_or_local_page(app::site_addresses(), fake::with_site_hosts(c.pop_up_shows));

    // The start is a page's script with press 0, meaning no press. Since navigate() uses the
    // user's press 1 and also gets the marker, the two together show that recording does not
    // depend on who started the navigation.
    NavigationDecision decision = navigation_decision({ app::site_addresses(), presses, only_site_pages },
                                                      WindowKind::Main, NavigationStart::Page, 0, *address);
    EXPECT_TRUE(decision.allow);
    EXPECT_EQ(decision.record_move, c.recorded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationMovedWithPopUp,
    testing::Values(MovedWithPopUpCase { "site_page", "https://{alternate}/rota", true },
                    MovedWithPopUpCase { "local_page", "app://localhost/index.html", true },
                    MovedWithPopUpCase { "page_of_another_origin", "https://elsewhere.example/", false },
                    MovedWithPopUpCase { "site_host_as_a_prefix", "https://{primary}.evil.example/", false },
                    MovedWithPopUpCase { "empty_document", "about:blank", false },
                    MovedWithPopUpCase { "nothing_yet", "", false }),
    fake::CaseName {});

// Who takes a window to one of the program's own pages: the program (its first page, Reload, the loader
// with its retry block), the user's press in a page, or a page's script, such as that of another origin
// in a pop-up through window.opener.
struct LocalPageStartCase {
    const char* name;
    WindowKind window;
    NavigationStart start;
    const char* address; // "{primary}" stands for the primary site's host
    // The expectation while pop-ups show only site or local pages.
    bool allowed;
    // While a pop-up shows a page of another origin.
    bool allowed_next_to_a_foreign_page;

    friend void PrintTo(const LocalPageStartCase& c, std::ostream* os) { *os << fake::with_site_hosts(c.address); }
};

class NavigationLocalPageStart : public testing::TestWithParam<LocalPageStartCase> { };

// Each row is decided twice with nothing changed but the pop-up flag, so where the two columns
// differ the foreign page is the cause. The program's own starts pass in both runs. A local page
// asked for by a script or a press is refused in the main window in both runs, and in a pop-up it
// is allowed only in the first.
TEST_P(NavigationLocalPageStart, TakesAWindowToTheProgramsPagesOnlyAtTheProgramsWord)
{
    const auto& c = GetParam();
    auto address = base::Url::parse(fake::with_site_hosts(c.address));
    ASSERT_TRUE(address);
    const UserActions presses;
    for (bool only_site_pages : { true, false }) {
        // A press number goes with a user's start alone; 0 stands for no press in the other two.
        NavigationDecision decision = navigation_decision({ app::site_addresses(), presses, only_site_pages }, c.window,
                                                          c.start, c.start == NavigationStart::User ? 1 : 0, *address);
        EXPECT_EQ(decision.allow, only_site_pages ? c.allowed : c.allowed_next_to_a_foreign_page)
            << (only_site_pages ? "only site pages" : "a foreign page") << " in pop-ups";
        // A refusal in this table is a plain one. The app scheme belongs to the program, so a
        // local page that a window may not open must not be passed to the system instead.
        EXPECT_FALSE(decision.hand_off);
    }
}

// The three rows in which a page sends the main window to "/index.html", "/index.html#retry" and
// "/#retry" expect the same refusal, so neither the fragment nor the short folder path is a way
// round the rule. The last row shows that the program's start is not limited to local pages.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationLocalPageStart,
    testing::Values(LocalPageStartCase { "program_opens_the_loader", WindowKind::Main, NavigationStart::Program,
                                         "app://localhost/index.html", true, true },
                    LocalPageStartCase { "program_shows_the_retry_block", WindowKind::Main, NavigationStart::Program,
                                         "app://localhost/index.html#retry", true, true },
                    LocalPageStartCase { "page_sends_the_main_window_to_the_retry_block", WindowKind::Main,
                                         NavigationStart::Page, "app://localhost/index.html#retry", false, false },
                    LocalPageStartCase { "page_sends_the_main_window_to_the_folder_with_the_retry_block",
                                         WindowKind::Main, NavigationStart::Page, "app://localhost/#retry", false,
                                         false },
                    LocalPageStartCase { "page_sends_the_main_window_to_the_loader", WindowKind::Main,
                                         NavigationStart::Page, "app://localhost/index.html", false, false },
                    LocalPageStartCase { "press_in_a_page_sends_the_main_window_to_the_loader", WindowKind::Main,
                                         NavigationStart::User, "app://localhost/index.html", false, false },
                    LocalPageStartCase { "page_in_a_pop_up_goes_to_the_loader", WindowKind::PopUp,
                                         NavigationStart::Page, "app://localhost/index.html", true, false },
                    LocalPageStartCase { "press_in_a_pop_up_goes_to_the_retry_block", WindowKind::PopUp,
                                         NavigationStart::User, "app://localhost/#retry", true, false },
                    LocalPageStartCase { "pop_up_reloads_or_steps_back_to_a_local_page", WindowKind::PopUp,
                                         NavigationStart::Program, "app://localhost/index.html", true, true },
                    LocalPageStartCase { "program_loads_a_site_page", WindowKind::Main, NavigationStart::Program,
                                         "https://{primary}/", true, true }),
    fake::CaseName {});

// Whether a navigation the system can open is handed off, by the presses spent before and the press
// behind it.
struct PressCase {
    const char* name;
    platform::UserAction spent_before; // 0: no press spent yet
    WindowKind window;
    NavigationStart start;
    // Presses are numbered upwards, and a hand-off needs a number above the last one spent. After
    // press 7, press 8 is new, while 7 and 6 are not.
    platform::UserAction action;
    // Parsed as it stands: this suite does not fill in site hosts, so "{primary}" cannot be used
    // in its rows.
    const char* address;
    bool handed_off;

    friend void PrintTo(const PressCase& c, std::ostream* os)
    {
        *os << c.address << " for press " << c.action << " after press " << c.spent_before;
    }
};

class NavigationPress : public testing::TestWithParam<PressCase> { };

// Keeps one press from opening several things in the system. The body spends a press first and
// then asks for a decision on another navigation, which is how a second request behind the same
// press would arrive.
TEST_P(NavigationPress, HandsOffOnceForEachPressOfTheUser)
{
    const auto& c = GetParam();
    auto address = base::Url::parse(c.address);
    ASSERT_TRUE(address);
    UserActions presses;
    // Rows with 0 call this too, and it must leave later presses unspent: a_new_press spends 0 and
    // still expects press 7 to hand off.
    presses.spend(c.spent_before);
    NavigationDecision decision = navigation_decision({ app::site_addresses(), presses, true }, c.window, c.start,
                                                      c.action, *address);
    // Holds for every row, so an address belongs in this table only if its window refuses it. An
    // https address of another host does for the main window but not for a pop-up, which would
    // simply open it; the pop-up row uses a mail address for that reason.
    EXPECT_FALSE(decision.allow);
    EXPECT_EQ(decision.hand_off.has_value(), c.handed_off);
}

// A new number is not enough by itself. In a_page_with_a_new_press, 1 is above 0, yet the start is
// a page's script and nothing is handed off. In the last row both the press and the start would
// do, but the scheme is not one the system is given.
INSTANTIATE_TEST_SUITE_P(Cases, NavigationPress,
                         testing::Values(PressCase { "a_new_press", 0, WindowKind::Main, NavigationStart::User, 7,
                                                     "mailto:helpdesk@example.org", true },
                                         PressCase { "the_press_again", 7, WindowKind::Main, NavigationStart::User, 7,
                                                     "https://elsewhere.example/", false },
                                         // A request of an earlier press that comes late is not a new press.
                                         PressCase { "an_earlier_press_late", 7, WindowKind::Main,
                                                     NavigationStart::User, 6, "https://elsewhere.example/", false },
                                         PressCase { "a_page_without_a_press", 7, WindowKind::Main,
                                                     NavigationStart::Page, 0, "https://elsewhere.example/", false },
                                         PressCase { "a_page_with_a_new_press", 0, WindowKind::Main,
                                                     NavigationStart::Page, 1, "https://elsewhere.example/", false },
                                         PressCase { "the_next_press_in_a_pop_up", 7, WindowKind::PopUp,
                                                     NavigationStart::User, 8, "mailto:helpdesk@example.org", true },
                                         // No press is asked for an address the system is not given.
                                         PressCase { "an_address_the_system_is_not_given", 0, WindowKind::Main,
                                                     NavigationStart::User, 3, "file:///etc/passwd", false }),
                         fake::CaseName {});

struct SiteOriginCase {
    const char* name;
    const char* address; // "{primary}" and "{alternate}" stand for the site hosts
    bool expected;

    friend void PrintTo(const SiteOriginCase& c, std::ostream* os) { *os << fake::with_site_hosts(c.address); }
};

class NavigationSiteOrigin : public testing::TestWithParam<SiteOriginCase> { };

// Tests the origin check by itself, with no window, press or pop-up involved.
TEST_P(NavigationSiteOrigin, KnowsTheSiteOriginsAlone)
{
    const auto& c = GetParam();
    auto address = base::Url::parse(fake::with_site_hosts(c.address));
    ASSERT_TRUE(address) << c.address;
    EXPECT_EQ(is_site_origin(app::site_addresses(), *address), c.expected) << address->href();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationSiteOrigin,
    testing::Values(SiteOriginCase { "primary_with_path_query_and_fragment", "https://{primary}/any/path?q=1#f", true },
                    SiteOriginCase { "alternate", "https://{alternate}/", true },
                    SiteOriginCase { "blob_of_the_alternate", "blob:https://{alternate}/5e2a", true },
                    SiteOriginCase { "primary_on_another_port", "https://{primary}:444/", false },
                    SiteOriginCase { "primary_over_http", "http://{primary}/", false },
                    SiteOriginCase { "sub_domain_of_the_alternate", "https://sub.{alternate}/", false },
                    SiteOriginCase { "about_blank", "about:blank", false }),
    fake::CaseName {});

struct ShownPageCase {
    const char* name;
    const char* address;
    bool main_window_stays;
    bool pop_up_stays;

    friend void PrintTo(const ShownPageCase& c, std::ostream* os) { *os << c.address; }
};

class NavigationShownPage : public testing::TestWithParam<ShownPageCase> { };

// This is a second check, made on the page a window has come to show. "about:srcdoc" passes the
// start decision in both windows, as the AboutAndBlob rows expect, and it is this check that keeps
// it from staying as the main window's own page.
TEST_P(NavigationShownPage, LeavesOnlyAnInlineFrameDocumentShownAsTheMainWindowsPage)
{
    const auto& c = GetParam();
    auto address = base::Url::parse(fake::with_site_hosts(c.address));
    ASSERT_TRUE(address) << c.address;
    EXPECT_EQ(top_page_may_stay(WindowKind::Main, *address), c.main_window_stays);
    EXPECT_EQ(top_page_may_stay(WindowKind::PopUp, *address), c.pop_up_stays);
}

// The navigation of a frame to its inline document is let through, since the web view does not say which
// frame navigates; the main window's own page is never one.
INSTANTIATE_TEST_SUITE_P(ShownPages, NavigationShownPage,
                         testing::Values(ShownPageCase { "inline_frame_document", "about:srcdoc", false, true },
                                         ShownPageCase { "site_page", "https://{primary}/rota?week=3", true, true },
                                         ShownPageCase { "loader_page", "app://localhost/index.html", true, true },
                                         ShownPageCase { "blob_of_the_site", "blob:https://{primary}/0b3f5c4e", true,
                                                         true }),
                         fake::CaseName {});

using platform::ResponseHandling;

// An address, whether it may start in either window, and what its response becomes when the view can
// show it and when it cannot.
struct StartAndResponseCase {
    std::string_view name;
    std::string_view address; // "{primary}" stands for the primary site's host
    // One value serves both windows, so an address that the two treat differently, such as another
    // host over https, cannot be a row here.
    bool starts;
    // The response when the view can show its type; the next member is for a type it cannot show.
    ResponseHandling shown;
    ResponseHandling unshowable;

    // The cases hold string views, and with_site_hosts() is given a std::string, hence the
    // conversion here and in the test body.
    friend void PrintTo(const StartAndResponseCase& c, std::ostream* os)
    {
        *os << fake::with_site_hosts(std::string(c.address));
    }
};

class NavigationDataAddress : public testing::TestWithParam<StartAndResponseCase> { };

// A data: navigation starts so that a page's own export can become a download, which the web view does
// before any response; shown, a data: address is refused all the same.
TEST_P(NavigationDataAddress, LetsDataAddressesStartOnlyToRefuseThemWhenTheyWouldBeShown)
{
    const auto& c = GetParam();
    const std::string address_text = fake::with_site_hosts(std::string(c.address));
    auto address = base::Url::parse(address_text);
    ASSERT_TRUE(address) << address_text;
    for (auto window : { WindowKind::Main, WindowKind::PopUp }) {
        const UserActions presses;
        // Asks navigation_start_decision, not the navigation_decision used above. The two part
        // ways on data: addresses: a data: row in the Refused table is refused by
        // navigation_decision, while here "data:text/csv,a%2Cb" must be let through to start.
        NavigationDecision decision = navigation_start_decision({ app::site_addresses(), presses, true }, window,
                                                                NavigationStart::User, 1, *address);
        EXPECT_EQ(decision.allow, c.starts) << address_text;
        EXPECT_FALSE(decision.hand_off) << address_text << " was handed off";
    }
    EXPECT_EQ(decide_response(*address, { address_text, 200, true }), c.shown) << address_text;
    EXPECT_EQ(decide_response(*address, { address_text, 200, false }), c.unshowable) << address_text;
}

// The site's own pages are addressed from its root, which is all a site address may be.
INSTANTIATE_TEST_SUITE_P(Cases, NavigationDataAddress,
                         testing::Values(StartAndResponseCase { "site_file", "https://{primary}/files/bundle.zip", true,
                                                                ResponseHandling::Open, ResponseHandling::Download },
                                         StartAndResponseCase { "blob_of_the_site", "blob:https://{primary}/3f1d", true,
                                                                ResponseHandling::Open, ResponseHandling::Download },
                                         StartAndResponseCase { "data_with_a_type", "data:text/csv,a%2Cb", true,
                                                                ResponseHandling::Refuse, ResponseHandling::Refuse },
                                         StartAndResponseCase { "empty_data", "data:,", true, ResponseHandling::Refuse,
                                                                ResponseHandling::Refuse },
                                         StartAndResponseCase { "file", "file:///etc/passwd", false,
                                                                ResponseHandling::Open, ResponseHandling::Download },
                                         StartAndResponseCase { "javascript", "javascript:alert(1)", false,
                                                                ResponseHandling::Open, ResponseHandling::Download }),
                         fake::CaseName {});

// A status together with whether the view can show the type, since both go into the handling: 200
// with a type that cannot be shown becomes a download, but 204 with the same type does not.
struct StatusCase {
    std::string_view name;
    unsigned status;
    bool view_can_show;
    ResponseHandling handling;

    friend void PrintTo(const StatusCase& c, std::ostream* os)
    {
        *os << c.status << (c.view_can_show ? " (showable)" : " (not showable)");
    }
};

class NavigationResponseStatus : public testing::TestWithParam<StatusCase> { };

// A link to a "no content" answer (an action that only tells the server something) leaves the page as it
// is, whatever type the answer names; it is not a file to save. Every other status keeps the rule for its
// type.
TEST_P(NavigationResponseStatus, KeepsThePageForAResponseWithNoContent)
{
    const auto& c = GetParam();
    const std::string site = app::primary_site().href();
    // A site page and a blob of the site are answered alike.
    for (const auto& address : { site + "mark-read", "blob:" + site + "3f1d" }) {
        auto url = base::Url::parse(address);
        ASSERT_TRUE(url) << address;
        EXPECT_EQ(decide_response(*url, { address, c.status, c.view_can_show }), c.handling)
            << address << " answered " << c.status << (c.view_can_show ? " (showable)" : " (not showable)");
    }
}

// 204 and 205 are refused, so nothing replaces the page and nothing is saved. 206 is handled like
// 200, which shows that the rule covers particular codes and not all successes but 200. An error
// status is no ground for refusal either: a 404 page that can be shown is opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationResponseStatus,
    testing::Values(StatusCase { "no_content_not_showable", 204, false, ResponseHandling::Refuse },
                    StatusCase { "no_content_showable", 204, true, ResponseHandling::Refuse },
                    StatusCase { "reset_content_not_showable", 205, false, ResponseHandling::Refuse },
                    StatusCase { "ok_not_showable", 200, false, ResponseHandling::Download },
                    StatusCase { "partial_content_not_showable", 206, false, ResponseHandling::Download },
                    StatusCase { "not_found_showable", 404, true, ResponseHandling::Open }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::policy
