#pragma once

#include "base/result.h"
#include "platform/keyring.h"
#include "platform/page_loads.h"
#include "platform/shell.h"
#include "platform/sign_in.h"
#include "platform/window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kavetta::platform {

// A navigation the web view asks about, as it has it.
struct NavigationRequest {
    std::string address;
    // Whether the request asks for the address alone (a GET), so that loading the address again repeats it.
    bool asks_address_alone = false;
    // Whether it sends a form of the page shown, rather than a form's data again (a move through the
    // history, a reload).
    bool sends_form_of_page = false;
    NavigationStart start {};
    // The press behind a navigation the user started; 0 for one a page started.
    UserAction user_action = 0;
};

// A page's request for a new window, as the web view has it.
struct NewWindowAsk {
    std::string target; // serialized URL; "about:blank" for an empty window
    // Whether the web view counts the request as the user's gesture.
    bool user_gesture = false;
    // The last of the user's presses so far.
    UserAction last_user_action = 0;
    // The address of the page that asked, as its view shows it.
    std::string opener_address {};
    std::shared_ptr<WebViewConfiguration> configuration {};
};

// A form with one password field that the window's top frame sent, the user name and the password it held,
// and whether the user typed the password into it (rather than the page's script setting it).
struct SentSignInForm {
    SignInForm form;
    std::string user;
    std::string password;
    bool typed = false;
};

// What a window's backend tells the window's session: the raw events of its web view, its keys and its
// parts. The session remembers what the window must and decides what it does, and answers through the
// commands of the Window; a second backend forwards the same events and carries out the same commands.
// Every call happens on the main thread, after attach().
class WindowEvents {
public:
    virtual ~WindowEvents() = default;

    // The window the events come from and the commands go to, once it exists and before its first event.
    virtual void attach(Window& window) = 0;

    // Whether the web view may go there (true) or stays where it is.
    virtual bool navigation_requested(const NavigationRequest& request) = 0;
    virtual ResponseHandling response_arrived(const Response& response) = 0;
    virtual NewWindowResponse new_window_requested(NewWindowAsk ask) = 0;
    // Around a page's window.open call: the features string it passed, and the call's end.
    virtual void window_open_started(std::string features) = 0;
    virtual void window_open_ended() = 0;
    // The user chose the context menu's item that opens a link in a new window.
    virtual void new_window_link_chosen() = 0;
    // The user chose one of the context menu's downloads (of a link, an image, a video or a sound), the
    // press given.
    virtual void download_chosen(UserAction action) = 0;
    // The web view starts a download of the address, without a word of what started it: whether it may
    // go on (false cancels it before any file is made).
    virtual bool download_starting(const std::string& address) = 0;

    // A load of the top frame: started, its page shown (true keeps it, false goes back to the page before),
    // ended with the page's title then, or failed (with whether the address goes through a proxy server).
    virtual void load_started(const std::string& address) = 0;
    virtual bool page_committed(const std::string& address) = 0;
    virtual void load_finished(const std::string& title) = 0;
    virtual void load_failed(const std::string& address, LoadFailureCause cause, bool through_proxy) = 0;
    // A load of the top frame ended at a server whose certificate failed the check, before any answer.
    virtual void certificate_refused(const std::string& address, CertificateProblem problem) = 0;
    // The top frame sent a sign-in form; the top frame's document, once read, shows a form with a password
    // field.
    virtual void sign_in_form_sent(const SentSignInForm& sent) = 0;
    virtual void sign_in_form_shown(const SignInForm& form) = 0;
    // The page's title changed, the web view's clearing of it when a load starts included.
    virtual void title_changed(const std::string& title) = 0;
    // A server or a proxy server asks for a sign-in: the question the window asks, or its answer of its
    // own; the session completes the request with the page shown, whether a load is pending and whether
    // another question is asked. The ticket names the request while it waits its turn: the session hands
    // it back (Window::take_sign_in) once the window has no question on screen. Then the user's answer to
    // the question asked, after which the page pending may wait on no answer but the user's.
    virtual SignInQuestion sign_in_requested(SignInRequest& request, SignInTicket ticket) = 0;
    virtual void sign_in_answered(const SignInRequest& request, const SignInOutcome& outcome) = 0;
    // The engine withdrew a request, asked or waiting, whose load ended otherwise.
    virtual void sign_in_withdrawn(SignInTicket ticket) = 0;
    // The notice's button that repeats a load was pressed.
    virtual void notice_retry_pressed() = 0;
    // The user said yes to sending the form again (Window::ask_to_resend_form); the page sent it again, or
    // no longer held it (Window::resend_form).
    virtual void resend_form_confirmed() = 0;
    virtual void form_resent(bool resent) = 0;

    // A page's command through its channel: carried out, or refused with the text its call fails with.
    virtual base::Result<void> page_command(const PageCommand& command) = 0;
    // A frame's own window.print(), with the calling frame's address, none when no word came.
    virtual void page_print(const std::optional<std::string>& caller) = 0;
    // The window's print command, from the menu or a page; refused while the window's dialog is open.
    virtual base::Result<void> print_requested() = 0;
    // A page shows one of its elements full screen (true), or no longer does; the window has become full
    // screen, or no longer is, whoever asked; whether the bar that leaves full screen shows, with the
    // pointer this many logical pixels below the screen's top edge, the bar shown or not and its height.
    virtual void page_full_screen_changed(bool full_screen) = 0;
    virtual void window_full_screen_changed(bool full_screen) = 0;
    virtual bool leave_bar_shown(double pointer_y, bool bar_shown, double bar_height) = 0;
    // Whether a page that asks to show notifications may, by the address of the page shown.
    virtual bool notification_requested(const std::string& page_address) = 0;
    // Escape without modifiers reached the window: whether the session took it.
    virtual bool escape_pressed(bool window_full_screen, bool find_bar_has_keys) = 0;

    // The find bar: the window's find command (Window::find), with whether the bar was open before; a
    // step of the bar's own search; the web view's count of matches; the bar closed. Each step says
    // whether the bar's text is empty.
    virtual void find_asked(FindStep step, bool bar_was_open, bool text_empty) = 0;
    virtual void find_step(FindStep step, bool text_empty) = 0;
    virtual void matches_counted(unsigned count) = 0;
    virtual void find_bar_closed() = 0;

    // A link the user opened apart from the page (a middle-click, or a click with Control held), with the
    // press behind it: the view stays where it is, and the link goes where the logic sends it.
    virtual void link_opened_apart(const std::string& link, UserAction action) = 0;
    // The pointer is over a link now, or over none (empty).
    virtual void link_hovered(const std::string& link) = 0;
    // The page closes the window, whose close would end the run and so asks the user first: whether to
    // ask, by the last of the user's presses in the window. No leaves the window as it is, unasked.
    virtual bool page_close_may_ask(UserAction last_press) = 0;
    // Where the link's hint stands, from the page's size, the hint's own, the reading direction and where
    // the pointer is, all in the page's logical pixels.
    virtual LinkHintPlace link_hint_place(base::LogicalSize page, base::LogicalSize hint, bool right_to_left,
                                          base::LogicalPosition pointer) = 0;
    // F6 or Shift+F6: the region the focus goes to from the one that holds it, among those shown.
    virtual FocusRegion next_focus(FocusRegion current, const std::vector<FocusRegion>& shown,
                                   FocusDirection direction) = 0;

    // The context menu's offer for a link under the pointer, and its "Open Link in Browser".
    virtual LinkMenu link_menu(const std::string& link) = 0;
    virtual void open_in_browser(const std::string& link) = 0;

    // The web process behind the view ended.
    virtual void web_process_ended(WebProcessEnd end) = 0;
    // The host the program names the window's page by; none when it has none.
    virtual std::optional<std::string> page_host() = 0;
    // A web process has stopped or gone back to answering: whether the one behind this window's view
    // answers, and the hosts (page_host) of the pages shown in every window whose process does not. The
    // process is ended only at the user's answer to the question.
    virtual void pages_unresponsive(const std::vector<std::string>& hosts, bool answering) = 0;
    // The user chose to wait for the process that does not answer.
    virtual void unresponsive_wait_chosen() = 0;
};

} // namespace kavetta::platform
