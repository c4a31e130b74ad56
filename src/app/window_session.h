#pragma once

#include "app/app.h"
#include "app/window_passwords.h"
#include "platform/window_events.h"
#include "policy/full_screen.h"
#include "policy/navigation.h"
#include "policy/sign_in.h"
#include "policy/web_process_recovery.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kavetta::app {

// One window's session: what the window must remember between its web view's events, and the rules
// that turn those events into the logic's decisions and into the window's commands. The backend forwards
// the events and carries out the commands; it keeps no rule of its own. Made by the window builder and
// held by its window for the window's life.
class WindowSession final : public platform::WindowEvents, public std::enable_shared_from_this<WindowSession> {
public:
    using Clock = std::chrono::steady_clock;
    // How long the context menu's choice of a new window for a link stands, as a browser's user
    // activation does: a choice whose window never came must not lend the user's action to a page's
    // later window.open().
    static constexpr Clock::duration new_window_choice_lifetime = std::chrono::seconds(1);

    // `start_address` is the first address the window loads; `opener_address` that of the page that
    // opened a pop-up, which owns the empty document the pop-up starts with; `now` tells the time.
    WindowSession(App& app, policy::WindowKind kind, std::string label, std::string start_address,
                  std::string opener_address = {}, std::function<Clock::time_point()> now = Clock::now);

    void attach(platform::Window& window) override;

    bool navigation_requested(const platform::NavigationRequest& request) override;
    platform::ResponseHandling response_arrived(const platform::Response& response) override;
    platform::NewWindowResponse new_window_requested(platform::NewWindowAsk ask) override;
    void window_open_started(std::string features) override;
    void window_open_ended() override;
    void new_window_link_chosen() override;
    void download_chosen(platform::UserAction action) override;
    bool download_starting(const std::string& address) override;

    void load_started(const std::string& address) override;
    bool page_committed(const std::string& address) override;
    void load_finished(const std::string& title) override;
    void load_failed(const std::string& address, platform::LoadFailureCause cause, bool through_proxy) override;
    void certificate_refused(const std::string& address, platform::CertificateProblem problem) override;
    void title_changed(const std::string& title) override;
    void sign_in_form_sent(const platform::SentSignInForm& sent) override;
    void sign_in_form_shown(const platform::SignInForm& form) override;
    platform::SignInQuestion sign_in_requested(platform::SignInRequest& request,
                                               platform::SignInTicket ticket) override;
    void sign_in_answered(const platform::SignInRequest& request, const platform::SignInOutcome& outcome) override;
    void sign_in_withdrawn(platform::SignInTicket ticket) override;
    void notice_retry_pressed() override;
    void resend_form_confirmed() override;
    void form_resent(bool resent) override;

    base::Result<void> page_command(const platform::PageCommand& command) override;
    void page_print(const std::optional<std::string>& caller) override;
    base::Result<void> print_requested() override;
    void page_full_screen_changed(bool full_screen) override;
    void window_full_screen_changed(bool full_screen) override;
    bool leave_bar_shown(double pointer_y, bool bar_shown, double bar_height) override;
    bool notification_requested(const std::string& page_address) override;
    bool escape_pressed(bool window_full_screen, bool find_bar_has_keys) override;

    void find_asked(platform::FindStep step, bool bar_was_open, bool text_empty) override;
    void find_step(platform::FindStep step, bool text_empty) override;
    void matches_counted(unsigned count) override;
    void find_bar_closed() override;

    void link_opened_apart(const std::string& link, platform::UserAction action) override;
    void link_hovered(const std::string& link) override;
    bool page_close_may_ask(platform::UserAction last_press) override;
    platform::LinkHintPlace link_hint_place(base::LogicalSize page, base::LogicalSize hint, bool right_to_left,
                                            base::LogicalPosition pointer) override;
    platform::FocusRegion next_focus(platform::FocusRegion current, const std::vector<platform::FocusRegion>& shown,
                                     platform::FocusDirection direction) override;
    platform::LinkMenu link_menu(const std::string& link) override;
    void open_in_browser(const std::string& link) override;

    void web_process_ended(platform::WebProcessEnd end) override;
    std::optional<std::string> page_host() override;
    void pages_unresponsive(const std::vector<std::string>& hosts, bool answering) override;
    void unresponsive_wait_chosen() override;

private:
    base::Result<void> carry_out(const platform::PageCommandAnswer& answer);
    void carry_out(const platform::LoadFailureAnswer& answer);
    void carry_out(const platform::LoadFailure& failure);
    void show_find_status(platform::FindStep step, std::optional<unsigned> count);
    void set_title(const platform::PageTitle& page);
    // Whether the address is one of the program's own pages, which are drawn over the window's background.
    static bool is_local_address(std::string_view address);

    App& m_app;
    const policy::WindowKind m_kind;
    const std::string m_label;
    const std::string m_start_address;
    const std::string m_opener_address;
    std::function<Clock::time_point()> m_now;
    platform::Window* m_window = nullptr;

    // The address of the page shown, from the commit of its load, and whether it is one of the program's
    // own pages.
    std::string m_shown_address;
    bool m_on_local_page = false;
    // From the start of a top-frame load until its page has replaced the shown page (or the load ended
    // without doing so): the time in which its redirects arrive and an empty title is the old page's.
    bool m_page_pending = false;
    // The address of the last navigation the web view asked about when it was a GET, else empty; and the
    // address the window is trying a second time after an interruption, until that try ends.
    std::string m_last_get_navigation;
    std::string m_second_try_address;
    // What the notice's button loads again, or the question it asks before the page sends its form again.
    std::string m_notice_retry_address;
    std::optional<platform::FormResend> m_notice_resend;
    // The address of the last navigation the web view asked about when it sent a form, and whose form.
    std::string m_last_form_navigation;
    platform::SentForm m_last_form = platform::SentForm::None;
    // What the failed load of the address sent besides it.
    platform::SentForm sent_form(const std::string& address) const;
    // The certificates the user has not given for the sign-ins under way.
    policy::WithheldCertificates m_withheld_certificates;
    // The window's sign-in question on screen and the requests that wait their turn; and the handing back
    // of the next, once none is on screen.
    policy::SignInTurns m_sign_in_turns;
    void take_waiting_sign_ins();
    // The requests that came before the window heard that the load they wait on started.
    policy::SignInsAheadOfLoads m_sign_ins_ahead;

    // The find bar: whether it is open, the match it shows (from 1), and the last count of matches of
    // the document searched.
    bool m_find_bar_open = false;
    unsigned m_find_current = 0;
    std::optional<unsigned> m_find_count;

    // The features string of the page's window.open call under way, if one is.
    std::optional<std::string> m_open_features;
    // When the context menu's "Open Link in New Window" was chosen, until the web view asks for the window.
    std::optional<Clock::time_point> m_new_window_chosen_at;
    // The latest navigations the web view asked about, with the press behind each (0 for none): the web
    // view turns one into a download without saying what started it. And when one of the context menu's
    // downloads was chosen, with its press, until the download starts; it stands as long as the choice
    // of a new window does.
    std::deque<std::pair<std::string, platform::UserAction>> m_navigation_presses;
    std::optional<std::pair<Clock::time_point, platform::UserAction>> m_download_chosen;
    // While the window's print dialog is open: one at a time.
    bool m_print_dialog_open = false;
    // The last of the user's presses in the window when its page's close last asked the user.
    std::optional<platform::UserAction> m_page_close_asked_at;
    // While a page shows one of its elements full screen; Escape is then the page's to end it.
    bool m_page_full_screen = false;
    // While the window is full screen at the user's word (F11, the menu) rather than a page's.
    bool m_user_full_screen = false;
    policy::FullScreenNotices m_full_screen_notices;
    policy::WebProcessEnds m_web_process_ends;
    // The offers to keep and to fill the site's sign-ins.
    WindowPasswords m_passwords;
    // The question about a web process that does not answer: how long after a wait it comes again, and,
    // while the user waits, the number of that wait, which a later wait or the process's answer ends.
    std::chrono::milliseconds m_unresponsive_ask_again_after {};
    unsigned m_unresponsive_waits = 0;
    bool m_waiting_for_process = false;
};

} // namespace kavetta::app
