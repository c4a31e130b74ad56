#pragma once

// An in-process fixture for the GTK backend under a real display, in the manner of the web engine's own
// API tests: one shell for the suite, a window of the backend for each test, and helpers that load HTML,
// run a script and wait for its value, and wait for a load to end, each bounded in time.

#include "platform/gtk/gtk_shell.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavetta::platform::gtk::test {

// A window's session under which the web view goes its own way: every navigation and response is let
// through (or the response handled as `response` says), every load of the top frame that starts is
// recorded, and every failed load, with whether the navigation to its address asked for it alone.
class RecordingSession final : public WindowEvents {
public:
    void attach(Window&) override { }
    bool navigation_requested(const NavigationRequest& request) override;
    ResponseHandling response_arrived(const Response&) override { return response; }
    NewWindowResponse new_window_requested(NewWindowAsk) override { return {}; }
    void window_open_started(std::string) override { }
    void window_open_ended() override { }
    void new_window_link_chosen() override { }
    void download_chosen(UserAction) override { }
    bool download_starting(const std::string&) override { return true; }
    void load_started(const std::string& address) override { loads_started.push_back(address); }
    bool page_committed(const std::string&) override { return true; }
    void load_finished(const std::string&) override { }
    void load_failed(const std::string& address, LoadFailureCause cause, bool through_proxy) override;
    void certificate_refused(const std::string& address, CertificateProblem problem) override;
    void title_changed(const std::string&) override { }
    void sign_in_form_sent(const SentSignInForm&) override { }
    void sign_in_form_shown(const SignInForm&) override { }
    SignInQuestion sign_in_requested(SignInRequest&, SignInTicket) override { return {}; }
    void sign_in_answered(const SignInRequest&, const SignInOutcome&) override { }
    void sign_in_withdrawn(SignInTicket) override { }
    void notice_retry_pressed() override { }
    void resend_form_confirmed() override { }
    void form_resent(bool) override { }
    base::Result<void> page_command(const PageCommand&) override { return {}; }
    void page_print(const std::optional<std::string>&) override { }
    base::Result<void> print_requested() override { return {}; }
    void page_full_screen_changed(bool) override { }
    void window_full_screen_changed(bool) override { }
    bool leave_bar_shown(double, bool, double) override { return false; }
    bool notification_requested(const std::string&) override { return false; }
    bool escape_pressed(bool, bool) override { return false; }
    void find_asked(FindStep, bool, bool) override { }
    void find_step(FindStep, bool) override { }
    void matches_counted(unsigned) override { }
    void find_bar_closed() override { }
    void link_opened_apart(const std::string&, UserAction) override { }
    void link_hovered(const std::string&) override { }
    bool page_close_may_ask(UserAction) override { return true; }
    LinkHintPlace link_hint_place(base::LogicalSize, base::LogicalSize hint, bool, base::LogicalPosition) override
    {
        return { LinkHintSide::Start, hint.width };
    }
    FocusRegion next_focus(FocusRegion, const std::vector<FocusRegion>&, FocusDirection) override
    {
        return FocusRegion::Page;
    }
    LinkMenu link_menu(const std::string&) override { return {}; }
    void open_in_browser(const std::string&) override { }
    void web_process_ended(WebProcessEnd) override { }
    std::optional<std::string> page_host() override { return {}; }
    void pages_unresponsive(const std::vector<std::string>&, bool) override { }
    void unresponsive_wait_chosen() override { }

    ResponseHandling response = ResponseHandling::Open;
    std::vector<std::string> loads_started;
    std::vector<LoadFailure> failures;

private:
    std::string m_last_get_navigation;
};

// A shell of the backend as the fixture makes it, for a test that must own and end a shell of its own.
base::Result<std::unique_ptr<Shell>> create_test_shell();

class BackendTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void TearDown() override;

    // Options under which the web view goes its own way, for a window labelled "main", under a new
    // RecordingSession, session(): every load of the top frame that starts is recorded in loads_started()
    // and every failed load in failures().
    WindowOptions window_options();
    // Builds and shows the window, and waits until the toolkit has put it on screen.
    WebWindow& open_window(WindowOptions options);
    WebWindow& open_window() { return open_window(window_options()); }

    // Loads the page's HTML with the given base address and waits for the load to end.
    void load_html(std::string_view html, const std::string& base_address = "http://127.0.0.1/");
    // Waits for the window's web view to end the load under way, committed or failed.
    bool wait_until_load_finished();
    // Runs the script in the window's page and waits for its value, as text (nothing when it threw).
    std::optional<std::string> run_javascript_and_wait(const std::string& script);
    // Runs the main loop until the condition holds, for at most the time given.
    static bool wait_until(const std::function<bool()>& condition,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Runs the main loop for the time given, whatever happens.
    static void run_for(std::chrono::milliseconds time);

    WebWindow& window() { return *m_window; }
    RecordingSession& session() { return *m_session; }
    const std::vector<std::string>& loads_started() const { return m_session->loads_started; }
    const std::vector<LoadFailure>& failures() const { return m_session->failures; }

private:
    static std::unique_ptr<Shell>& shell();
    WebWindow* m_window = nullptr;
    std::shared_ptr<RecordingSession> m_session = std::make_shared<RecordingSession>();
};

} // namespace kavetta::platform::gtk::test
