/*
 * Checks the decisions a window's session makes from the events the web view and the window send
 * it. Nearly all of it is one parameterised test run over tables of cases: a case drives the
 * session with one function and checks the fake window's recorded commands and state with another.
 * The tables cover titles, loads and their failures, the find bar, new windows, printing and full
 * screen, sign-in questions, silent web processes and downloads. Events have to come in the order
 * the engine sends them, since many rules depend on whether a load is only asked for, started or
 * already shown. Two kinds of time are moved by hand: the session's clock and the shell's timers.
 */
#include "app/window_session.h"

#include "app/settings.h"
#include "fake/case_name.h"
#include "fake/fake_platform.h"
#include "fake/site_hosts.h"
#include "policy/texts.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kavetta::app {
namespace {

using platform::FindStep;
using platform::LoadFailureCause;
using platform::PageSearch;
using namespace std::chrono_literals;

// One window's session over a fake window, with a clock the test moves.
struct Session {
    // Takes the kind of window and the page it starts on, by default the program's own loader
    // page. The session is made first because the window's options need it as the receiver of
    // events.
    explicit Session(policy::WindowKind kind, std::string start = "app://localhost/index.html")
    {
        const std::string label = kind == policy::WindowKind::Main ? "main" : "page-1";
        // The clock reads `now` through this object, so a Session must stay where it was made;
        // cases are handed a reference to it.
        session = std::make_shared<WindowSession>(platform.app, kind, label, start, "", [this] { return now; });
        platform::WindowOptions options;
        options.label = label;
        options.events = session;
        window = static_cast<fake::FakeWindow*>(*platform.shell.create_window(std::move(options)));
        // Set after the window is made, so a case can tell a title left alone from one the session
        // wrote.
        window->title = "Old title";
    }

    // The web view's events of a navigation that commits: asked about (a GET), started, shown.
    void go_to(const std::string& address)
    {
        // After these three events the address is the page shown and no longer a load that waits.
        // Cases use this both to set the page a later load starts from and to show that a new page
        // clears earlier state.
        session->navigation_requested({ .address = address, .asks_address_alone = true });
        session->load_started(address);
        session->page_committed(address);
    }
    // Stops before the page is committed, so the load stays pending and the former page is still
    // the one shown. Pass false for a request that its address alone does not describe, such as a
    // POST.
    void ask_for(const std::string& address, bool get = true)
    {
        session->navigation_requested({ .address = address, .asks_address_alone = get });
        session->load_started(address);
    }
    // Looks through the whole record since the window was made, so it says that a command was
    // given at some point and not when.
    bool commanded(std::string_view name) const { return std::ranges::count(window->commands(), name) > 0; }
    // Leaves out the session's own window, which is in the shell from the constructor on.
    std::size_t pop_ups() { return platform.shell.windows().size() - 1; }
    // A new window for a page of the site, as a link or window.open asks for it.
    platform::NewWindowResponse ask_for_window(bool gesture, platform::UserAction last)
    {
        // `last` numbers the user's latest action, so two requests with the same number come from
        // the same press.
        return session->new_window_requested(
            { .target = primary("popup"), .user_gesture = gesture, .last_user_action = last, .configuration = {} });
    }
    // The network asks the site's password under the ticket, as the engine does for a page of the site.
    void sign_in_asked(platform::SignInTicket ticket)
    {
        // The ticket is what a later withdrawal names. The page address is left unset and the
        // session's answer is dropped, since the cases using this look only at what happens
        // afterwards.
        platform::SignInRequest request;
        request.host = "staff.example";
        (void)session->sign_in_requested(request, ticket);
    }
    // The path goes in without its leading slash; an empty path gives the site's front page.
    static std::string primary(std::string path) { return fake::with_site_hosts("https://{primary}/" + path); }

    fake::FakePlatform platform;
    // Moves only when a case adds to it, which makes limits exact to the millisecond. Timers that
    // run in the shell do not follow it; they are moved with pass_time.
    WindowSession::Clock::time_point now {};
    std::shared_ptr<WindowSession> session;
    fake::FakeWindow* window = nullptr;
};

// A decision the window's session makes: what the backend tells it, and what the window is then asked.
struct SessionCase {
    // Also the name of the test for this case, so it has to be unique within its table and hold
    // only letters, digits and underscores.
    const char* name;
    policy::WindowKind kind;
    // Also holds checks of states that do not last, such as a notice that a later event in the
    // same case takes away.
    std::function<void(Session&)> events;
    // Runs once all events are in. It gets the same session and may go on driving it where a rule
    // shows only in the next answer.
    std::function<void(Session&)> expect;

    // The functions in a case have no readable form, so a failure prints the name instead.
    friend void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }
};

class WindowSessionRule : public testing::TestWithParam<SessionCase> { };

// Each case gets a new session and platform, so nothing carries over between cases. An ASSERT that
// fails inside a case's function leaves only that function, so the checks in `expect` still run
// after one fails in `events`.
TEST_P(WindowSessionRule, TurnsTheEventsIntoTheWindowsCommands)
{
    Session s(GetParam().kind);
    GetParam().events(s);
    GetParam().expect(s);
}

const std::string product_name(app_settings.product_name);

// An empty title is ambiguous: it may come from the page being left or from a page without a
// title. What decides is whether a page was committed since the load was asked for; only then does
// the product name take the old title's place.
INSTANTIATE_TEST_SUITE_P(
    Titles, WindowSessionRule,
    testing::Values(SessionCase { "an_empty_title_while_a_load_is_pending_is_still_the_old_pages",
                                  policy::WindowKind::Main,
                                  [](Session& s) {
                                      // Started but not committed, so the empty title cannot
                                      // belong to the new page.
                                      s.ask_for(Session::primary(""));
                                      s.session->title_changed("");
                                  },
                                  [](Session& s) { EXPECT_EQ(s.window->title, "Old title"); } },
                    SessionCase { "an_empty_title_once_the_page_is_shown_is_the_product_name", policy::WindowKind::Main,
                                  [](Session& s) {
                                      // Committed, so the empty title is the new page's own.
                                      s.go_to(Session::primary(""));
                                      s.session->title_changed("");
                                  },
                                  [](Session& s) { EXPECT_EQ(s.window->title, product_name); } },
                    SessionCase { "a_load_that_ends_without_its_page_keeps_the_title", policy::WindowKind::Main,
                                  [](Session& s) {
                                      // The load finishes without a commit, as it does when the
                                      // address turns out to be a file to download; the page shown
                                      // has not changed and keeps its title.
                                      s.ask_for(Session::primary("file.zip"));
                                      s.session->load_finished("");
                                  },
                                  [](Session& s) { EXPECT_EQ(s.window->title, "Old title"); } },
                    SessionCase { "a_load_that_ends_after_its_untitled_page_shows_the_product_name",
                                  policy::WindowKind::Main,
                                  [](Session& s) {
                                      // No title event comes at all here; the finished load alone
                                      // has to replace the old title.
                                      s.go_to(Session::primary(""));
                                      s.session->load_finished("");
                                  },
                                  [](Session& s) { EXPECT_EQ(s.window->title, product_name); } }),
    fake::CaseName {});

// The life of a load: how it is drawn while pending, what happens when it fails, and which loads
// may be repeated. An address may be loaded again only when it describes the whole request; a sent
// form goes back through the page and the user's consent, or not at all.
INSTANTIATE_TEST_SUITE_P(
    Loads, WindowSessionRule,
    testing::Values(
        SessionCase { "the_first_local_page_is_drawn_over_the_window_background", policy::WindowKind::Main,
                      [](Session&) {}, [](Session& s) { EXPECT_TRUE(s.window->own_background); } },
        SessionCase { "a_site_page_is_drawn_over_white", policy::WindowKind::Main,
                      [](Session& s) { s.go_to(Session::primary("")); },
                      [](Session& s) { EXPECT_FALSE(s.window->own_background); } },
        SessionCase { "the_main_window_goes_back_from_an_inline_document", policy::WindowKind::Main,
                      [](Session& s) { EXPECT_FALSE(s.session->page_committed("about:srcdoc")); }, [](Session&) {} },
        SessionCase { "a_pop_up_keeps_an_inline_document", policy::WindowKind::PopUp,
                      [](Session& s) { EXPECT_TRUE(s.session->page_committed("about:srcdoc")); }, [](Session&) {} },
        SessionCase { "a_load_from_a_site_page_shows_its_progress_after_the_delay", policy::WindowKind::Main,
                      [](Session& s) {
                          // The session starts on the loader, so a site page has to be shown first
                          // for the next load to count as one from the site.
                          s.go_to(Session::primary(""));
                          s.ask_for(Session::primary("next"));
                      },
                      [](Session& s) {
                          // Progress waits 300 ms after the load begins, so a quick load shows
                          // none. The picture of the old page is kept for loads away from the
                          // loader.
                          EXPECT_EQ(s.window->load_progress_delay, 300ms);
                          EXPECT_FALSE(s.commanded("show_page_picture_while_pending"));
                      } },
        SessionCase { "a_load_away_from_the_loader_shows_the_loaders_picture_and_no_progress", policy::WindowKind::Main,
                      [](Session& s) {
                          // The same steps as in the case before except for the page shown, which
                          // is the loader here; that alone turns the progress off and the picture
                          // on.
                          s.go_to("app://localhost/index.html");
                          s.ask_for(Session::primary(""));
                      },
                      [](Session& s) {
                          EXPECT_FALSE(s.window->load_progress_delay);
                          EXPECT_TRUE(s.commanded("show_page_picture_while_pending"));
                      } },
        SessionCase {
            "an_interrupted_get_is_tried_once_more", policy::WindowKind::Main,
            [](Session& s) {
                // An interrupted load is repeated without asking. The expected list holds the
                // address exactly once, and no notice or press is involved.
                s.go_to(Session::primary(""));
                s.ask_for(Session::primary("next"));
                s.session->load_failed(Session::primary("next"), LoadFailureCause::Interrupted, false);
            },
            [](Session& s) { EXPECT_EQ(s.window->loaded, std::vector<std::string> { Session::primary("next") }); } },
        SessionCase { "an_interrupted_post_is_not_tried_again", policy::WindowKind::Main,
                      [](Session& s) {
                          // The second argument marks a request whose address is not the whole of
                          // it; repeating it could send the same data twice, so nothing is loaded.
                          s.go_to(Session::primary(""));
                          s.ask_for(Session::primary("form"), false);
                          s.session->load_failed(Session::primary("form"), LoadFailureCause::Interrupted, false);
                      },
                      [](Session& s) { EXPECT_TRUE(s.window->loaded.empty()); } },
        SessionCase { "the_second_try_interrupted_again_is_not_tried_a_third_time", policy::WindowKind::Main,
                      [](Session& s) {
                          // The fake window records a load but sends no events for it, so the case
                          // plays the second try itself. The first failure puts one entry in the
                          // list; the second, for the same address with no page shown between,
                          // must add none.
                          s.go_to(Session::primary(""));
                          s.ask_for(Session::primary("next"));
                          s.session->load_failed(Session::primary("next"), LoadFailureCause::Interrupted, false);
                          s.ask_for(Session::primary("next"));
                          s.session->load_failed(Session::primary("next"), LoadFailureCause::Interrupted, false);
                      },
                      [](Session& s) { EXPECT_EQ(s.window->loaded.size(), 1U); } },
        SessionCase { "a_page_shown_ends_the_second_try", policy::WindowKind::Main,
                      [](Session& s) {
                          // The same two failures as before, but another page is shown between
                          // them. That clears the memory of the second try, so the later failure
                          // earns a try of its own and the list grows to two.
                          s.go_to(Session::primary(""));
                          s.ask_for(Session::primary("next"));
                          s.session->load_failed(Session::primary("next"), LoadFailureCause::Interrupted, false);
                          s.go_to(Session::primary("other"));
                          s.ask_for(Session::primary("next"));
                          s.session->load_failed(Session::primary("next"), LoadFailureCause::Interrupted, false);
                      },
                      [](Session& s) { EXPECT_EQ(s.window->loaded.size(), 2U); } },
        SessionCase { "a_failure_over_a_site_page_shows_a_notice_whose_button_loads_again", policy::WindowKind::Main,
                      [](Session& s) {
                          // A refused connection is not tried again by itself, unlike an
                          // interrupted one; it waits for the user.
                          s.go_to(Session::primary(""));
                          s.ask_for(Session::primary("next"));
                          s.session->load_failed(Session::primary("next"), LoadFailureCause::ConnectionRefused, false);
                          // Has to be checked here, since the press below takes the notice away.
                          EXPECT_TRUE(s.window->notice);
                          s.session->notice_retry_pressed();
                      },
                      [](Session& s) {
                          EXPECT_FALSE(s.window->notice);
                          EXPECT_EQ(s.window->loaded, std::vector<std::string> { Session::primary("next") });
                      } },
        SessionCase { "a_form_whose_sending_failed_is_sent_again_by_the_page_after_asking", policy::WindowKind::Main,
                      [](Session& s) {
                          // Marks the request as a form the page itself sent, which lets the page
                          // send it again with its data. Without that mark a failed form is only
                          // told.
                          s.go_to(Session::primary(""));
                          s.session->navigation_requested({ .address = Session::primary("save"),
                                                            .asks_address_alone = false,
                                                            .sends_form_of_page = true });
                          s.session->load_failed(Session::primary("save"), LoadFailureCause::ConnectionRefused, false);
                          s.session->notice_retry_pressed();
                          // The press only asks. The form is sent after the user confirms, and the
                          // notice stays up until form_resent(true) reports that it went, so
                          // cancelling the question leaves the offer in place.
                          EXPECT_TRUE(s.window->notice) << "the notice went before the answer";
                          EXPECT_TRUE(s.commanded("ask_to_resend_form"));
                          EXPECT_FALSE(s.commanded("resend_form"));
                          s.session->resend_form_confirmed();
                          s.session->form_resent(true);
                      },
                      [](Session& s) {
                          EXPECT_TRUE(s.commanded("resend_form"));
                          EXPECT_FALSE(s.window->notice);
                          EXPECT_TRUE(s.window->loaded.empty()) << "the address was loaded alone";
                      } },
        SessionCase {
            "a_form_the_page_no_longer_holds_is_told_and_offers_nothing_more", policy::WindowKind::Main,
            [](Session& s) {
                // The same steps up to the confirmation, after which the page reports that it
                // could not send the form.
                s.go_to(Session::primary(""));
                s.session->navigation_requested(
                    { .address = Session::primary("save"), .asks_address_alone = false, .sends_form_of_page = true });
                s.session->load_failed(Session::primary("save"), LoadFailureCause::ConnectionRefused, false);
                s.session->notice_retry_pressed();
                s.session->resend_form_confirmed();
                s.session->form_resent(false);
            },
            [](Session& s) {
                ASSERT_TRUE(s.window->notice);
                EXPECT_EQ(s.window->notice->message, std::string(policy::program_texts.form_cannot_be_resent));
                // An empty label means the notice has no button. Pressing again could not help,
                // and loading the address alone would ask for something else than the form did.
                EXPECT_EQ(s.window->notice->retry_label, "");
                EXPECT_TRUE(s.window->loaded.empty());
            } },
        SessionCase { "a_form_sent_again_by_the_history_gets_no_try_again", policy::WindowKind::Main,
                      [](Session& s) {
                          // Asked for without the mark of a form sent by the page, so there is
                          // neither an address that can be loaded alone nor a form to send again.
                          // The failure is told without a button.
                          s.go_to(Session::primary(""));
                          s.ask_for(Session::primary("save"), false);
                          s.session->load_failed(Session::primary("save"), LoadFailureCause::ConnectionRefused, false);
                      },
                      [](Session& s) {
                          ASSERT_TRUE(s.window->notice);
                          EXPECT_EQ(s.window->notice->retry_label, "");
                          EXPECT_FALSE(s.window->notice->resend);
                      } },
        SessionCase { "a_refused_certificate_is_told_with_its_problem", policy::WindowKind::Main,
                      [](Session& s) {
                          // The refusal comes as an event of its own, with no load asked for or
                          // failed in this case, and still has to bring up a notice.
                          s.go_to(Session::primary(""));
                          s.session->certificate_refused(Session::primary("next"),
                                                         platform::CertificateProblem::Expired);
                      },
                      [](Session& s) {
                          // Stops here without a notice, as the next line reads its message. The
                          // problem's text is searched for because the message holds more than
                          // that.
                          ASSERT_TRUE(s.window->notice);
                          EXPECT_NE(s.window->notice->message.find(policy::program_texts.expired), std::string::npos);
                      } },
        SessionCase { "a_sign_in_is_asked_with_the_page_shown_and_the_load_pending", policy::WindowKind::Main,
                      [](Session& s) {
                          // The session fills in the request it is given, so the checks stand here
                          // where the request lives. With one page shown and another load started,
                          // it has to report the first as shown and the second as pending.
                          s.go_to(Session::primary(""));
                          s.ask_for(Session::primary("next"));
                          platform::SignInRequest request;
                          request.host = "staff.example";
                          (void)s.session->sign_in_requested(request, 1);
                          EXPECT_EQ(request.shown_address, Session::primary(""));
                          EXPECT_TRUE(request.page_pending);
                      },
                      [](Session&) {} },
        // The engine's network process may ask before its web process has told of the load that waits.
        SessionCase { "a_sign_in_asked_before_its_load_is_heard_of_and_cancelled_is_told", policy::WindowKind::Main,
                      [](Session& s) {
                          // The request comes before the load is asked for, so at that moment it
                          // seems to belong to the page shown. By the time the user cancels, a
                          // load is pending; the notice has to name that load's address for the
                          // retry.
                          s.go_to(Session::primary(""));
                          platform::SignInRequest request;
                          request.host = "staff.example";
                          request.page_address = Session::primary("");
                          (void)s.session->sign_in_requested(request, 1);
                          s.ask_for(Session::primary("payslips"));
                          s.session->sign_in_answered(request, { .answered = false, .certificate = {} });
                      },
                      [](Session& s) {
                          ASSERT_TRUE(s.window->notice);
                          EXPECT_EQ(s.window->notice->retry_address, Session::primary("payslips"));
                      } },
        // As the load starts, the engine withdraws the request that came ahead of its start.
        SessionCase { "a_sign_in_withdrawn_as_the_load_it_came_ahead_of_starts_loads_the_page_again",
                      policy::WindowKind::Main,
                      [](Session& s) {
                          // The order matters: the load is asked for, the question comes and is
                          // withdrawn, and only then does the load start. The session takes the
                          // withdrawal as a consequence of that start and asks for the page again,
                          // once.
                          s.go_to(Session::primary(""));
                          s.session->navigation_requested(
                              { .address = Session::primary("payslips"), .asks_address_alone = true });
                          s.sign_in_asked(1);
                          s.session->sign_in_withdrawn(1);
                          s.session->load_started(Session::primary("payslips"));
                      },
                      [](Session& s) {
                          EXPECT_EQ(s.window->loaded, std::vector<std::string> { Session::primary("payslips") });
                      } },
        // WebKit tells no frame apart: a frame of the page left may ask to navigate meanwhile.
        SessionCase { "a_sign_in_withdrawn_as_its_load_starts_never_loads_a_frames_address_in_the_window",
                      policy::WindowKind::Main,
                      [](Session& s) {
                          // Two addresses were asked for before the question came, and either
                          // could be the window's own load. As the session cannot tell which, it
                          // loads neither, so a frame's address never fills the window.
                          s.go_to(Session::primary(""));
                          s.session->navigation_requested(
                              { .address = Session::primary("payslips"), .asks_address_alone = true });
                          s.session->navigation_requested(
                              { .address = Session::primary("banner"), .asks_address_alone = true });
                          s.sign_in_asked(1);
                          s.session->sign_in_withdrawn(1);
                          s.session->load_started(Session::primary("payslips"));
                      },
                      [](Session& s) { EXPECT_TRUE(s.window->loaded.empty()); } },
        SessionCase { "a_sign_in_of_the_page_shown_withdrawn_as_another_load_starts_loads_nothing_again",
                      policy::WindowKind::Main,
                      [](Session& s) {
                          // The question comes before any navigation is asked for, so it belongs
                          // to the page shown. Its withdrawal is the normal result of leaving that
                          // page, and there is nothing to load again.
                          s.go_to(Session::primary(""));
                          s.sign_in_asked(1);
                          s.session->navigation_requested(
                              { .address = Session::primary("next"), .asks_address_alone = true });
                          s.session->sign_in_withdrawn(1);
                          s.session->load_started(Session::primary("next"));
                      },
                      [](Session& s) { EXPECT_TRUE(s.window->loaded.empty()); } },
        SessionCase {
            "a_form_whose_sign_in_is_withdrawn_as_its_load_starts_is_not_sent_again", policy::WindowKind::Main,
            [](Session& s) {
                // Like the case of the page loaded again, but the address does not describe the
                // whole request, so the session may not repeat it.
                s.go_to(Session::primary(""));
                s.session->navigation_requested({ .address = Session::primary("save"), .asks_address_alone = false });
                s.sign_in_asked(1);
                s.session->sign_in_withdrawn(1);
                s.session->load_started(Session::primary("save"));
            },
            [](Session& s) { EXPECT_TRUE(s.window->loaded.empty()); } },
        SessionCase { "a_load_whose_sign_in_is_withdrawn_at_every_start_is_tried_again_three_times",
                      policy::WindowKind::PopUp,
                      [](Session& s) {
                          // Each round is one start of the same load that loses its question, and
                          // no page is committed between rounds. Rounds 1 to 3 each bring a new
                          // load; round 4 brings none. Without that limit a load that loses its
                          // question at every start would go round for ever.
                          for (platform::SignInTicket ticket = 1; ticket <= 4; ++ticket) {
                              s.session->navigation_requested(
                                  { .address = Session::primary("team"), .asks_address_alone = true });
                              s.sign_in_asked(ticket);
                              s.session->sign_in_withdrawn(ticket);
                              s.session->load_started(Session::primary("team"));
                          }
                      },
                      [](Session& s) { EXPECT_EQ(s.window->loaded.size(), 3U); } },
        SessionCase { "a_sign_in_of_the_page_shown_cancelled_with_no_load_pending_is_not_told",
                      policy::WindowKind::Main,
                      [](Session& s) {
                          // The cancelled question belongs to the page already on screen and no
                          // load waits on it, so there is no failure to tell the user about.
                          s.go_to(Session::primary(""));
                          platform::SignInRequest request;
                          request.host = "staff.example";
                          request.page_address = Session::primary("");
                          (void)s.session->sign_in_requested(request, 1);
                          s.session->sign_in_answered(request, { .answered = false, .certificate = {} });
                      },
                      [](Session& s) { EXPECT_FALSE(s.window->notice); } },
        SessionCase { "a_page_shown_hides_the_notice", policy::WindowKind::Main,
                      [](Session& s) {
                          // Puts up a notice by a failure and then commits another page, which has
                          // to take the notice away without a press.
                          s.go_to(Session::primary(""));
                          s.session->load_failed(Session::primary("next"), LoadFailureCause::TimedOut, false);
                          s.go_to(Session::primary("other"));
                      },
                      [](Session& s) { EXPECT_FALSE(s.window->notice); } }),
    fake::CaseName {});

// The find bar's rules. A search has to be started and its matches counted before a step can move
// among them; until then each step starts a new search. Where the user stands is the session's own
// count, shown as "n of m", and it is dropped when the bar closes or a new page comes.
INSTANTIATE_TEST_SUITE_P(
    Find, WindowSessionRule,
    testing::Values(SessionCase { "opening_the_bar_searches_nothing", policy::WindowKind::Main,
                                  [](Session& s) { s.session->find_asked(FindStep::Start, false, false); },
                                  [](Session& s) { EXPECT_TRUE(s.window->searches.empty()); } },
                    SessionCase { "a_step_on_a_closed_bar_searches_from_the_start", policy::WindowKind::Main,
                                  [](Session& s) { s.session->find_asked(FindStep::Next, false, false); },
                                  [](Session& s) { EXPECT_EQ(s.window->searches, std::vector { PageSearch::New }); } },
                    SessionCase { "a_step_before_the_count_is_part_of_the_new_search", policy::WindowKind::Main,
                                  [](Session& s) {
                                      // The count has not come back when the second step is made,
                                      // so there is no position to move from and the search is
                                      // started again.
                                      s.session->find_step(FindStep::Start, false);
                                      s.session->find_step(FindStep::Next, false);
                                  },
                                  [](Session& s) {
                                      EXPECT_EQ(s.window->searches, (std::vector { PageSearch::New, PageSearch::New }));
                                  } },
                    SessionCase { "steps_after_the_count_move_and_tell_where", policy::WindowKind::Main,
                                  [](Session& s) {
                                      // Traced: the count of 5 puts the user on match 1, one step
                                      // forward on 2, one step back on 1 again. Opening the bar
                                      // adds no search, so the list holds just three entries.
                                      s.session->find_asked(FindStep::Start, false, false);
                                      s.session->find_step(FindStep::Start, false);
                                      s.session->matches_counted(5);
                                      // Read between the steps, because each new position
                                      // overwrites the text.
                                      EXPECT_EQ(s.window->find_status_text, "1 of 5");
                                      s.session->find_step(FindStep::Next, false);
                                      EXPECT_EQ(s.window->find_status_text, "2 of 5");
                                      s.session->find_step(FindStep::Previous, false);
                                  },
                                  [](Session& s) {
                                      EXPECT_EQ(s.window->find_status_text, "1 of 5");
                                      EXPECT_EQ(
                                          s.window->searches,
                                          (std::vector { PageSearch::New, PageSearch::Next, PageSearch::Previous }));
                                  } },
                    SessionCase { "an_empty_text_ends_the_search", policy::WindowKind::Main,
                                  [](Session& s) { s.session->find_step(FindStep::Start, true); },
                                  [](Session& s) {
                                      // Ended even though no search had run, so clearing the text
                                      // has the same effect whatever came before.
                                      EXPECT_EQ(s.window->searches, std::vector { PageSearch::End });
                                      EXPECT_EQ(s.window->find_status_text, "");
                                  } },
                    SessionCase { "a_count_after_the_bar_closed_is_not_shown", policy::WindowKind::Main,
                                  [](Session& s) {
                                      // The count arrives after the bar was closed, as it can when
                                      // the engine counts in the background. It must not bring the
                                      // text back, and the last thing asked of the page stays the
                                      // end of the search.
                                      s.session->find_asked(FindStep::Start, false, false);
                                      s.session->find_step(FindStep::Start, false);
                                      s.session->find_bar_closed();
                                      s.session->matches_counted(3);
                                  },
                                  [](Session& s) {
                                      EXPECT_EQ(s.window->find_status_text, "");
                                      EXPECT_EQ(s.window->searches.back(), PageSearch::End);
                                  } },
                    SessionCase { "a_new_page_forgets_the_count", policy::WindowKind::Main,
                                  [](Session& s) {
                                      // Matches belong to a page, so the commit of another one
                                      // clears the text and the count. The next step then starts a
                                      // new search where it would otherwise have moved on.
                                      s.session->find_asked(FindStep::Start, false, false);
                                      s.session->find_step(FindStep::Start, false);
                                      s.session->matches_counted(5);
                                      s.go_to(Session::primary("other"));
                                      EXPECT_EQ(s.window->find_status_text, "");
                                      s.session->find_step(FindStep::Next, false);
                                  },
                                  [](Session& s) {
                                      EXPECT_EQ(s.window->searches, (std::vector { PageSearch::New, PageSearch::New }));
                                  } },
                    SessionCase { "a_bar_opened_again_counts_from_the_first_match", policy::WindowKind::Main,
                                  [](Session& s) {
                                      // The user was on match 2 of 5 when the bar closed. Opening
                                      // it again with a step starts from the first match, so the
                                      // same count now reads "1 of 5" and not "2 of 5" or "3 of
                                      // 5".
                                      s.session->find_asked(FindStep::Start, false, false);
                                      s.session->find_step(FindStep::Start, false);
                                      s.session->matches_counted(5);
                                      s.session->find_step(FindStep::Next, false);
                                      s.session->find_bar_closed();
                                      s.session->find_asked(FindStep::Next, false, false);
                                      s.session->matches_counted(5);
                                  },
                                  [](Session& s) { EXPECT_EQ(s.window->find_status_text, "1 of 5"); } }),
    fake::CaseName {});

// When a page may have a new window and what that window is given. A request needs the user's own
// press or one lent by the context menu, and the features of window.open apply only while that
// call is running.
INSTANTIATE_TEST_SUITE_P(
    NewWindows, WindowSessionRule,
    testing::Values(
        SessionCase { "a_window_open_with_features_asks_for_their_geometry", policy::WindowKind::Main,
                      [](Session& s) {
                          // The engine tells the features before the request for the window, and
                          // the session holds them until then.
                          s.session->window_open_started("width=500,height=400");
                          s.ask_for_window(true, 1);
                      },
                      [](Session& s) {
                          auto windows = s.platform.shell.windows();
                          // Stops here if no pop-up was made, since the last window would then be
                          // the main one and the check below would read the wrong options.
                          ASSERT_EQ(windows.size(), 2U);
                          auto* pop_up = s.platform.shell.find_fake_window(windows.back()->label());
                          EXPECT_EQ(pop_up->options().requested_inner_size.width, 500);
                      } },
        SessionCase { "a_window_open_that_has_ended_lends_no_features", policy::WindowKind::Main,
                      [](Session& s) {
                          // The call has ended before the window is asked for, so the request
                          // comes from something else and must not take over its size.
                          s.session->window_open_started("width=500,height=400");
                          s.session->window_open_ended();
                          s.ask_for_window(true, 1);
                      },
                      [](Session& s) {
                          auto windows = s.platform.shell.windows();
                          ASSERT_EQ(windows.size(), 2U);
                          auto* pop_up = s.platform.shell.find_fake_window(windows.back()->label());
                          // No width was asked for, so the new window is free to take its usual
                          // size. The window itself is still made, as the request has a press
                          // behind it.
                          EXPECT_FALSE(pop_up->options().requested_inner_size.width);
                      } },
        SessionCase { "the_link_under_the_pointer_is_named_and_no_link_takes_the_name_away", policy::WindowKind::Main,
                      [](Session& s) {
                          s.session->link_hovered("https://elsewhere.example/");
                          // Searched for and not compared, so the hint may show more or less than
                          // the full address as long as the host is in it. An empty address then
                          // means that the pointer has left the link.
                          EXPECT_NE(s.window->link_hint.find("elsewhere.example"), std::string::npos);
                          s.session->link_hovered("");
                      },
                      [](Session& s) { EXPECT_EQ(s.window->link_hint, ""); } },
        SessionCase { "a_request_without_the_users_gesture_gets_no_window", policy::WindowKind::Main,
                      [](Session& s) { s.ask_for_window(false, 1); }, [](Session& s) { EXPECT_EQ(s.pop_ups(), 0U); } },
        SessionCase { "the_context_menus_choice_lends_the_press_for_under_a_second", policy::WindowKind::Main,
                      [](Session& s) {
                          // The choice in the menu reaches the session ahead of the request, which
                          // then comes without a gesture of its own. At 900 ms the lent press is
                          // still good.
                          s.session->new_window_link_chosen();
                          s.now += 900ms;
                          s.ask_for_window(false, 1);
                      },
                      [](Session& s) { EXPECT_EQ(s.pop_ups(), 1U); } },
        SessionCase { "the_context_menus_choice_a_second_old_lends_nothing", policy::WindowKind::Main,
                      [](Session& s) {
                          // Exactly one second later is already too late, so together with the
                          // case before the limit lies above 900 ms and at no more than 1 s.
                          s.session->new_window_link_chosen();
                          s.now += 1s;
                          s.ask_for_window(false, 1);
                      },
                      [](Session& s) { EXPECT_EQ(s.pop_ups(), 0U); } },
        SessionCase { "the_context_menus_choice_lends_its_press_once", policy::WindowKind::Main,
                      [](Session& s) {
                          // The clock does not move between the two requests, so the second is
                          // refused because the choice has been used and not because it is old.
                          s.session->new_window_link_chosen();
                          s.ask_for_window(false, 1);
                          s.ask_for_window(false, 2);
                      },
                      [](Session& s) { EXPECT_EQ(s.pop_ups(), 1U); } }),
    fake::CaseName {});

// Printing, closing and full screen. Only one print dialog may be open in the whole program.
// Escape goes first to whoever has a claim on it: the find bar while it has the keys, then a page
// in full screen, and only then the window.
INSTANTIATE_TEST_SUITE_P(
    PrintAndFullScreen, WindowSessionRule,
    testing::Values(
        SessionCase { "a_print_while_the_dialog_is_open_is_refused_and_one_after_it_is_not", policy::WindowKind::Main,
                      [](Session& s) {
                          // The hook runs while the fake's dialog is open, so the inner request
                          // arrives inside the outer one. It has to fail with a reason and open no
                          // dialog; the count of two comes from the first request and the one
                          // after it.
                          base::Result<void> inner;
                          s.window->while_print_dialog_open = [&] { inner = s.session->print_requested(); };
                          EXPECT_TRUE(s.session->print_requested());
                          ASSERT_FALSE(inner);
                          EXPECT_EQ(inner.error().description, policy::english_texts.print_dialog_open);
                          // Taken out before printing again, as it would otherwise make another
                          // inner request during the second dialog.
                          s.window->while_print_dialog_open = nullptr;
                          EXPECT_TRUE(s.session->print_requested());
                      },
                      [](Session& s) { EXPECT_EQ(std::ranges::count(s.window->commands(), "run_print_dialog"), 2); } },
        SessionCase { "a_print_in_another_window_while_a_dialog_is_open_is_refused_and_one_after_it_is_not",
                      policy::WindowKind::Main,
                      [](Session& s) {
                          // A second session on the same app with a window of its own, since the
                          // rule spans windows: the state of the dialog has to be seen by both.
                          auto other = std::make_shared<WindowSession>(s.platform.app, policy::WindowKind::PopUp,
                                                                       "page-1", Session::primary("popup"), "",
                                                                       [&s] { return s.now; });
                          platform::WindowOptions options;
                          options.label = "page-1";
                          options.events = other;
                          auto* other_window = static_cast<fake::FakeWindow*>(
                              *s.platform.shell.create_window(std::move(options)));
                          base::Result<void> inner;
                          s.window->while_print_dialog_open = [&] { inner = other->print_requested(); };
                          EXPECT_TRUE(s.session->print_requested());
                          ASSERT_FALSE(inner);
                          // The text differs from the one for a dialog in the same window, so the
                          // user knows to look elsewhere.
                          EXPECT_EQ(inner.error().description, policy::english_texts.print_dialog_open_elsewhere);
                          // Once the first dialog has closed, the other window may print. Its
                          // single dialog shows that the refused request opened none.
                          EXPECT_TRUE(other->print_requested());
                          EXPECT_EQ(std::ranges::count(other_window->commands(), "run_print_dialog"), 1);
                      },
                      [](Session& s) { EXPECT_EQ(std::ranges::count(s.window->commands(), "run_print_dialog"), 1); } },
        SessionCase { "a_pages_close_that_would_end_the_run_asks_once_for_each_of_the_users_presses",
                      policy::WindowKind::PopUp,
                      [](Session& s) {
                          // The argument is the number of the user's last action. The first
                          // question under 0 is allowed and the second under the same number is
                          // not; 3 is a newer action and allows one more. A page cannot repeat the
                          // question without the user doing something.
                          EXPECT_TRUE(s.session->page_close_may_ask(0));
                          EXPECT_FALSE(s.session->page_close_may_ask(0));
                          EXPECT_TRUE(s.session->page_close_may_ask(3));
                          EXPECT_FALSE(s.session->page_close_may_ask(3));
                      },
                      [](Session&) {} },
        SessionCase { "escape_leaves_the_windows_full_screen", policy::WindowKind::Main,
                      [](Session& s) { EXPECT_TRUE(s.session->escape_pressed(true, false)); },
                      [](Session& s) { EXPECT_TRUE(s.commanded("leave_full_screen")); } },
        SessionCase { "escape_in_a_pages_full_screen_is_the_pages", policy::WindowKind::Main,
                      [](Session& s) {
                          // The page holds the full screen, so the session must not take the key;
                          // the page leaves by its own means. The first argument says that the
                          // window is in full screen, the second that the find bar has the keys.
                          s.session->page_full_screen_changed(true);
                          EXPECT_FALSE(s.session->escape_pressed(true, false));
                      },
                      [](Session& s) { EXPECT_FALSE(s.commanded("leave_full_screen")); } },
        SessionCase { "escape_is_the_find_bars_while_it_has_the_keys", policy::WindowKind::Main,
                      [](Session& s) { EXPECT_FALSE(s.session->escape_pressed(true, true)); },
                      [](Session& s) { EXPECT_FALSE(s.commanded("leave_full_screen")); } },
        SessionCase { "escape_outside_full_screen_is_not_taken", policy::WindowKind::Main,
                      [](Session& s) { EXPECT_FALSE(s.session->escape_pressed(false, false)); },
                      [](Session& s) { EXPECT_FALSE(s.commanded("leave_full_screen")); } },
        SessionCase { "a_pages_full_screen_left_gives_escape_back", policy::WindowKind::Main,
                      [](Session& s) {
                          // Entered and left again, so nothing of the page's claim to the key may
                          // remain.
                          s.session->page_full_screen_changed(true);
                          s.session->page_full_screen_changed(false);
                          EXPECT_TRUE(s.session->escape_pressed(true, false));
                      },
                      [](Session&) {} },
        SessionCase { "a_web_process_end_leaves_the_pages_full_screen_and_gives_escape_back", policy::WindowKind::Main,
                      [](Session& s) {
                          // A page whose process has ended cannot report that it left full screen.
                          // The session has to leave for it and drop its claim, or Escape would
                          // stay with a page that is gone.
                          s.session->page_full_screen_changed(true);
                          s.session->web_process_ended(platform::WebProcessEnd::Unexpected);
                          EXPECT_TRUE(s.commanded("leave_full_screen"));
                          EXPECT_TRUE(s.session->escape_pressed(true, false));
                      },
                      [](Session&) {} },
        SessionCase { "a_site_page_taking_the_screen_is_named_the_first_time_only", policy::WindowKind::Main,
                      [](Session& s) {
                          // The notice is told once for the site. It is gone after the first full
                          // screen ends, so its absence after the second shows that it was not
                          // told again and is not merely a leftover.
                          s.window->shown_address = Session::primary("video");
                          s.session->page_full_screen_changed(true);
                          EXPECT_TRUE(s.window->passing_notice);
                          s.session->page_full_screen_changed(false);
                          EXPECT_FALSE(s.window->passing_notice);
                          s.session->page_full_screen_changed(true);
                      },
                      [](Session& s) { EXPECT_FALSE(s.window->passing_notice); } },
        SessionCase { "a_web_process_end_takes_the_full_screen_word_away", policy::WindowKind::Main,
                      [](Session& s) {
                          // The page here is another origin's. When its process ends, the word
                          // that it has taken the screen no longer holds and goes along with the
                          // full screen.
                          s.window->shown_address = "https://elsewhere.example/";
                          s.session->page_full_screen_changed(true);
                          EXPECT_TRUE(s.window->passing_notice);
                          s.session->web_process_ended(platform::WebProcessEnd::Unexpected);
                      },
                      [](Session& s) { EXPECT_FALSE(s.window->passing_notice); } },
        SessionCase { "the_users_full_screen_offers_the_leave_bar_and_tells_how_to_leave", policy::WindowKind::Main,
                      [](Session& s) {
                          // No page asked for this full screen; it is the user's, so the session
                          // offers a bar and a hint for leaving. Both have to go when it ends, and
                          // the same pointer position that showed the bar before must show nothing
                          // afterwards.
                          s.session->window_full_screen_changed(true);
                          EXPECT_TRUE(s.window->leave_bar_offered);
                          EXPECT_TRUE(s.window->passing_notice);
                          EXPECT_TRUE(s.session->leave_bar_shown(0, false, 30));
                          s.session->window_full_screen_changed(false);
                      },
                      [](Session& s) {
                          EXPECT_FALSE(s.window->leave_bar_offered);
                          EXPECT_FALSE(s.window->passing_notice);
                          EXPECT_FALSE(s.session->leave_bar_shown(0, false, 30));
                      } },
        SessionCase { "a_pages_full_screen_offers_no_leave_bar", policy::WindowKind::Main,
                      [](Session& s) {
                          // The page's event comes before the window's, which tells the session
                          // that the window's full screen is only the page's. The user leaves that
                          // through the page, so the bar is not offered.
                          s.window->shown_address = Session::primary("video");
                          s.session->page_full_screen_changed(true);
                          s.session->window_full_screen_changed(true);
                      },
                      [](Session& s) {
                          EXPECT_FALSE(s.window->leave_bar_offered);
                          EXPECT_FALSE(s.session->leave_bar_shown(0, false, 30));
                      } },
        SessionCase { "a_web_process_end_outside_a_pages_full_screen_leaves_nothing", policy::WindowKind::Main,
                      [](Session& s) { s.session->web_process_ended(platform::WebProcessEnd::Unexpected); },
                      [](Session& s) { EXPECT_FALSE(s.commanded("leave_full_screen")); } }),
    fake::CaseName {});

// A window's sign-in questions in turn: one on screen, the sites' others waiting and handed back one at
// a time, another server's cancelled without a question.
platform::SignInRequest sign_in_of(std::string host)
{
    // The host is what the cases vary: the session compares it with the site's to decide between
    // waiting and cancelling.
    platform::SignInRequest request;
    request.host = std::move(host);
    request.port = 443;
    request.page_address = Session::primary("");
    return request;
}
const std::string site_host = fake::with_site_hosts("{primary}");
using SignInAction = platform::SignInQuestion::Action;
// Plays the engine asking for a password under a ticket and returns only what the session decided.
// The request is made anew each time, so a ticket asked twice stands for the engine coming back
// with a request it was handed.
SignInAction ask_sign_in(Session& s, platform::SignInTicket ticket, const std::string& host = site_host)
{
    auto request = sign_in_of(host);
    return s.session->sign_in_requested(request, ticket).action;
}
void answer_sign_in(Session& s)
{
    // Carries no ticket, which is enough because only one question can be on screen at a time.
    s.session->sign_in_answered(sign_in_of(site_host), { .answered = true, .certificate = {} });
}

// The session keeps one open question and a queue of tickets behind it. When the question ends, by
// an answer or a withdrawal, the first ticket in the queue goes back to the engine, which then
// asks again under it.
INSTANTIATE_TEST_SUITE_P(
    SignInTurns, WindowSessionRule,
    testing::Values(SessionCase { "while_a_question_is_open_the_sites_wait_and_others_are_cancelled",
                                  policy::WindowKind::Main, [](Session& s) { s.go_to(Session::primary("")); },
                                  [](Session& s) {
                                      // With nothing open the first is asked. The second comes
                                      // from the site as well and waits its turn, while the third
                                      // names another server and is cancelled instead of being
                                      // queued.
                                      EXPECT_EQ(ask_sign_in(s, 1), SignInAction::Ask);
                                      EXPECT_EQ(ask_sign_in(s, 2), SignInAction::Wait);
                                      EXPECT_EQ(ask_sign_in(s, 3, "other.example"), SignInAction::Cancel);
                                  } },
                    SessionCase { "the_answer_hands_back_the_first_waiting_which_is_asked_before_the_others",
                                  policy::WindowKind::Main,
                                  [](Session& s) {
                                      s.go_to(Session::primary(""));
                                      (void)ask_sign_in(s, 1);
                                      (void)ask_sign_in(s, 2);
                                      (void)ask_sign_in(s, 3);
                                      // Does what the engine does on getting a ticket back: it
                                      // asks again at once, still inside the session's handling of
                                      // the answer. The session has to count the earlier question
                                      // as closed by then, or ticket 2 would be sent to wait once
                                      // more.
                                      s.window->on_take_sign_in = [&s](platform::SignInTicket ticket) {
                                          EXPECT_EQ(ask_sign_in(s, ticket), SignInAction::Ask);
                                      };
                                      answer_sign_in(s);
                                  },
                                  [](Session& s) {
                                      // Only the first of the two waiting tickets is handed back.
                                      // Ticket 3 stays in the queue until the question now open
                                      // for 2 has ended.
                                      EXPECT_EQ(s.window->sign_ins_taken, std::vector<platform::SignInTicket> { 2 });
                                      // A new request still waits behind the one left.
                                      EXPECT_EQ(ask_sign_in(s, 4), SignInAction::Wait);
                                  } },
                    SessionCase { "a_waiting_request_withdrawn_is_not_handed_back", policy::WindowKind::Main,
                                  [](Session& s) {
                                      // Ticket 2 leaves the queue before its turn. The answer to 1
                                      // then finds nobody waiting, so no ticket is handed back,
                                      // and a new request is asked straight away.
                                      s.go_to(Session::primary(""));
                                      (void)ask_sign_in(s, 1);
                                      (void)ask_sign_in(s, 2);
                                      s.session->sign_in_withdrawn(2);
                                      answer_sign_in(s);
                                  },
                                  [](Session& s) {
                                      EXPECT_TRUE(s.window->sign_ins_taken.empty());
                                      EXPECT_EQ(ask_sign_in(s, 3), SignInAction::Ask);
                                  } },
                    SessionCase { "the_question_withdrawn_hands_back_the_next", policy::WindowKind::Main,
                                  [](Session& s) {
                                      // Withdrawing the question on screen frees its place just as
                                      // an answer would. Otherwise ticket 2 would wait for an
                                      // answer that can no longer come.
                                      s.go_to(Session::primary(""));
                                      (void)ask_sign_in(s, 1);
                                      (void)ask_sign_in(s, 2);
                                      s.session->sign_in_withdrawn(1);
                                  },
                                  [](Session& s) {
                                      EXPECT_EQ(s.window->sign_ins_taken, std::vector<platform::SignInTicket> { 2 });
                                  } }),
    fake::CaseName {});

// The question about a web process that does not answer: the session says when it is shown, and after
// the user's Wait has every window asked again once the wait is over.
const std::vector<std::string> silent_hosts { "staff.example.org" };
// The library's count is signed; the cast lets the cases compare it with unsigned numbers without
// a warning. Used where a command has to come an exact number of times.
std::size_t count_commands(const Session& s, std::string_view name)
{
    return static_cast<std::size_t>(std::ranges::count(s.window->commands(), name));
}

// The session does not ask again by itself when a wait is over: it gives the command
// tell_unresponsive_pages, and the question comes back only if the pages are then reported silent.
// An answer or the end of the process cancels the wait.
INSTANTIATE_TEST_SUITE_P(
    Unresponsive, WindowSessionRule,
    testing::Values(SessionCase { "a_process_that_does_not_answer_is_asked_about", policy::WindowKind::Main,
                                  [](Session& s) { s.session->pages_unresponsive(silent_hosts, false); },
                                  [](Session& s) {
                                      ASSERT_TRUE(s.window->unresponsive_question);
                                      // Compared with what the policy makes of the same hosts, so
                                      // the wording is settled in the policy's own tests and only
                                      // the passing on is checked here.
                                      EXPECT_EQ(s.window->unresponsive_question->message,
                                                policy::unresponsive_question(silent_hosts, product_name).message);
                                  } },
                    SessionCase { "the_question_goes_once_the_process_answers", policy::WindowKind::Main,
                                  [](Session& s) {
                                      // An empty list of hosts with the second argument true is
                                      // how the session hears that the process answers again.
                                      s.session->pages_unresponsive(silent_hosts, false);
                                      s.session->pages_unresponsive({}, true);
                                  },
                                  [](Session& s) { EXPECT_FALSE(s.window->unresponsive_question); } },
                    SessionCase { "after_a_wait_every_window_is_asked_again_when_the_time_is_up",
                                  policy::WindowKind::Main,
                                  [](Session& s) {
                                      // The wait starts with the user's choice. One millisecond
                                      // before its end, neither the question nor the command may
                                      // have come, even though the process was reported silent
                                      // again in between.
                                      s.session->pages_unresponsive(silent_hosts, false);
                                      s.session->unresponsive_wait_chosen();
                                      // Still silent meanwhile: the question stays away until the wait is over.
                                      s.session->pages_unresponsive(silent_hosts, false);
                                      s.platform.shell.pass_time(policy::unresponsive_ask_again_after - 1ms);
                                  },
                                  [](Session& s) {
                                      EXPECT_FALSE(s.window->unresponsive_question);
                                      EXPECT_EQ(count_commands(s, "tell_unresponsive_pages"), 0U);
                                      // The last millisecond sets off the command, exactly once.
                                      // The question itself needs the new report below.
                                      s.platform.shell.pass_time(1ms);
                                      EXPECT_EQ(count_commands(s, "tell_unresponsive_pages"), 1U);
                                      s.session->pages_unresponsive(silent_hosts, false);
                                      EXPECT_TRUE(s.window->unresponsive_question);
                                  } },
                    SessionCase { "an_answer_during_the_wait_ends_it", policy::WindowKind::Main,
                                  [](Session& s) {
                                      // The full wait passes after the process has answered, so a
                                      // timer left running would show up as a command here.
                                      s.session->pages_unresponsive(silent_hosts, false);
                                      s.session->unresponsive_wait_chosen();
                                      s.session->pages_unresponsive({}, true);
                                      s.platform.shell.pass_time(policy::unresponsive_ask_again_after);
                                  },
                                  [](Session& s) { EXPECT_EQ(count_commands(s, "tell_unresponsive_pages"), 0U); } },
                    SessionCase { "the_process_ending_takes_the_question_and_the_wait_away", policy::WindowKind::Main,
                                  [](Session& s) {
                                      // The end of the process counts like an answer: there is
                                      // nothing left to wait for, and the whole wait passes
                                      // without a command.
                                      s.session->pages_unresponsive(silent_hosts, false);
                                      s.session->unresponsive_wait_chosen();
                                      s.session->web_process_ended(platform::WebProcessEnd::ByProgram);
                                      s.platform.shell.pass_time(policy::unresponsive_ask_again_after);
                                  },
                                  [](Session& s) {
                                      EXPECT_FALSE(s.window->unresponsive_question);
                                      EXPECT_EQ(count_commands(s, "tell_unresponsive_pages"), 0U);
                                  } },
                    SessionCase { "a_later_wait_counts_its_own_time", policy::WindowKind::Main,
                                  [](Session& s) {
                                      // The first wait starts at 0 and is ended by an answer at 5
                                      // s, when a second one starts. Moving on by the full wait
                                      // less 5 s reaches the moment the first would have run out;
                                      // a command then would mean its timer survived.
                                      s.session->pages_unresponsive(silent_hosts, false);
                                      s.session->unresponsive_wait_chosen();
                                      s.platform.shell.pass_time(5s);
                                      s.session->pages_unresponsive({}, true);
                                      s.session->pages_unresponsive(silent_hosts, false);
                                      s.session->unresponsive_wait_chosen();
                                      s.platform.shell.pass_time(policy::unresponsive_ask_again_after - 5s);
                                  },
                                  [](Session& s) {
                                      EXPECT_EQ(count_commands(s, "tell_unresponsive_pages"), 0U);
                                      // These 5 s complete the second wait, measured from its own
                                      // start, and bring its single command.
                                      s.platform.shell.pass_time(5s);
                                      EXPECT_EQ(count_commands(s, "tell_unresponsive_pages"), 1U);
                                  } }),
    fake::CaseName {});

// Downloads in a pop-up whose page is another origin's: the press behind each, which the web view gives
// only with the navigation that became the download, or with the context menu's choice.
const std::string foreign_page = "https://other.example/files";

// A page of the site may download freely. A page of another origin in a pop-up needs a press of
// the user for each download, found through the address of the navigation that became the download
// or through a recent choice in the link menu.
INSTANTIATE_TEST_SUITE_P(
    Downloads, WindowSessionRule,
    testing::Values(
        SessionCase { "a_site_page_downloads_without_a_press", policy::WindowKind::Main,
                      [](Session& s) { s.window->shown_address = Session::primary("rota"); },
                      [](Session& s) { EXPECT_TRUE(s.session->download_starting("blob:https://x/1")); } },
        SessionCase { "another_origin_downloads_once_at_the_press_of_its_navigation", policy::WindowKind::PopUp,
                      [](Session& s) {
                          // Both navigations carry the same action number, so there is one press
                          // for two downloads. The first to start uses it up and the second is
                          // refused, although its own navigation was also marked as the user's.
                          s.window->shown_address = foreign_page;
                          for (const char* address : { "blob:https://other.example/1", "blob:https://other.example/2" })
                              s.session->navigation_requested(
                                  { .address = address, .start = platform::NavigationStart::User, .user_action = 5 });
                      },
                      [](Session& s) {
                          EXPECT_TRUE(s.session->download_starting("blob:https://other.example/1"));
                          EXPECT_FALSE(s.session->download_starting("blob:https://other.example/2"));
                      } },
        SessionCase { "another_origin_downloads_nothing_without_a_press", policy::WindowKind::PopUp,
                      [](Session& s) {
                          // The navigation is known to the session but has no press behind it. The
                          // second address checked was never asked about at all; both have to be
                          // refused.
                          s.window->shown_address = foreign_page;
                          s.session->navigation_requested({ .address = "blob:https://other.example/1" });
                      },
                      [](Session& s) {
                          EXPECT_FALSE(s.session->download_starting("blob:https://other.example/1"));
                          EXPECT_FALSE(s.session->download_starting("https://other.example/never-asked"));
                      } },
        SessionCase { "the_link_menus_download_is_the_press_for_a_moment", policy::WindowKind::PopUp,
                      [](Session& s) {
                          // The choice in the menu is not tied to an address, so for a short time
                          // it stands for whatever download starts next. Half a second is within
                          // that time.
                          s.window->shown_address = foreign_page;
                          s.session->download_chosen(7);
                          s.now += 500ms;
                      },
                      [](Session& s) { EXPECT_TRUE(s.session->download_starting("https://other.example/a.pdf")); } },
        SessionCase { "the_link_menus_download_chosen_long_ago_is_no_press", policy::WindowKind::PopUp,
                      [](Session& s) {
                          // Two seconds after the choice it no longer counts, so a page cannot
                          // save it up for a download the user does not expect.
                          s.window->shown_address = foreign_page;
                          s.session->download_chosen(7);
                          s.now += 2s;
                      },
                      [](Session& s) { EXPECT_FALSE(s.session->download_starting("https://other.example/a.pdf")); } }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::app
