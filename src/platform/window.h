#pragma once

#include "base/geometry.h"
#include "base/result.h"
#include "platform/keyring.h"
#include "platform/sign_in.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kavetta::platform {

struct WindowMoved {
    base::PhysicalPosition position;
};
struct WindowResized {
    base::PhysicalSize size;
};
struct WindowCloseRequested { };
using WindowEvent = std::variant<WindowMoved, WindowResized, WindowCloseRequested>;

// A step of the window's search of its page: a new search text (or the find bar opened), or a move to the
// next or previous match.
enum class FindStep { Start, Next, Previous };

// What the find bar shows: the match shown, counted from 1 (0 for none), and its text ("2 of 5").
struct FindStatus {
    unsigned current = 0;
    std::string text;
};

// How the web view's search of its page goes on: a new search for the find bar's text (its matches
// counted), the next or the previous match, or the search's end, which clears what it highlighted.
enum class PageSearch { New, Next, Previous, End };

// A word shown above a window's page: a message, a button that repeats a load, and a close button. It
// stays until a page of the window commits or the user closes it.
// What a notice's button asks before the page shown sends its form again, and what the notice says
// instead when the page can no longer send it.
struct FormResend {
    std::string question;
    std::string detail;
    std::string send_label;
    std::string cancel_label;
    std::string cannot_resend;
};

struct Notice {
    std::string message;
    // None shows no retry button.
    std::string retry_label;
    std::string retry_address;
    std::string close_label;
    // A second button, which closes the notice as the close button does, with a word ("Not Now"); none
    // when empty.
    std::string dismiss_label {};
    // Set for a form whose sending failed: the button asks first and has the page send the form again,
    // rather than load the address, which would lose what was typed.
    std::optional<FormResend> resend;
};

// What a window asks when the web process behind its view has stopped answering: a message and two
// answers, the first to wait and the second to end the process. The question goes by itself once the
// process answers again; after a wait it comes back if the process still does not answer then.
struct UnresponsiveQuestion {
    std::string message;
    std::string wait_label;
    std::string end_label;
    std::chrono::milliseconds ask_again_after {};
};

// A word shown over a window's page for a while, which neither moves the page nor takes its input.
struct PassingNotice {
    std::string message;
    std::chrono::milliseconds shown_for {};
};

// A native window holding one web view. Owned by the shell; found by label. Every call happens on the
// main thread.
class Window {
public:
    virtual ~Window() = default;

    virtual const std::string& label() const = 0;

    // Window requests.
    virtual base::Result<void> show() = 0;
    virtual base::Result<void> unminimize() = 0;
    virtual base::Result<void> focus() = 0;
    virtual base::Result<void> set_title(std::string_view title) = 0;
    virtual base::Result<void> set_outer_position(base::PhysicalPosition position) = 0;
    virtual base::Result<void> set_content_size(base::PhysicalSize size) = 0;
    virtual base::Result<void> maximize() = 0;

    // Window queries.
    virtual base::Result<bool> is_focused() const = 0;
    virtual base::Result<bool> is_maximized() const = 0;
    virtual base::Result<bool> is_minimized() const = 0;
    // Whether the window fills the screen, the page's request or the user's (F11).
    virtual base::Result<bool> is_full_screen() const = 0;
    virtual base::Result<bool> is_decorated() const = 0;
    virtual base::Result<bool> is_resizable() const = 0;
    virtual base::Result<base::PhysicalPosition> outer_position() const = 0;
    // The content area's size, where the toolkit reports it directly.
    virtual base::Result<base::PhysicalSize> inner_size() const = 0;
    // Whether the window system tells a client where its window is. A Wayland compositor does not: there
    // the outer position reads as (0, 0) whatever the window's place, and moves are never reported.
    virtual bool reports_position() const = 0;

    // Move, resize and close-request events; one subscriber per window is enough for this program.
    virtual void subscribe(std::function<void(const WindowEvent&)> handler) = 0;

    // The window's web view. The address of the page it shows, empty before it shows any.
    virtual std::string address() const = 0;
    virtual base::Result<void> evaluate_script(std::string_view script) = 0;
    virtual base::Result<void> reload() = 0;
    // Loads the current page again without using what is cached of it.
    virtual base::Result<void> reload_bypassing_cache() = 0;
    virtual base::Result<void> load(std::string_view url) = 0;
    // One step back or forward through the web view's own history, the entries its pages pushed
    // included; nothing when there is no such entry.
    virtual base::Result<void> go_back() = 0;
    virtual base::Result<void> go_forward() = 0;
    virtual base::Result<void> print() = 0;
    virtual base::Result<void> set_zoom(double factor) = 0;
    // The page's zoom factor now, 1 for its actual size.
    virtual base::Result<double> zoom() const = 0;
    // Opens the window's find bar for the search text (Start), or moves to the next or previous match,
    // opening the bar first when it is closed.
    virtual base::Result<void> find(FindStep step) = 0;
    // Puts the text on the desktop's clipboard, where a paste in any program finds it.
    virtual base::Result<void> copy_to_clipboard(std::string_view text) = 0;
    // Downloads the address as the page's own download would be, with a row of its own.
    virtual base::Result<void> download(std::string_view url) = 0;

    // Opens the list of the menu's keyboard shortcuts over the window.
    virtual base::Result<void> show_keyboard_shortcuts() = 0;

    // The commands of the window's session (platform::WindowEvents), which decides when each is given.
    virtual void show_notice(const Notice& notice) = 0;
    virtual void hide_notice() = 0;
    // Asks whether to send the page's form again (WindowEvents::resend_form_confirmed at a yes); then
    // has the page send the form its top frame sent last to the address whose sending failed, as it was
    // sent, with what its fields hold now (WindowEvents::form_resent says whether the page still held it).
    virtual void ask_to_resend_form(const FormResend& question) = 0;
    virtual void resend_form(const std::string& address) = 0;
    // Fills the kept sign-in into the top frame's sign-in form, as if the user had typed it, when the top
    // frame's document is still of the serialized origin and its form sends to that origin alone; nothing
    // reaches a page or a form of any other origin, whatever the page did since the offer (it may change its
    // address within its origin, or its form's action).
    virtual void fill_sign_in(const std::string& origin, const SavedSignIn& sign_in) = 0;
    virtual void show_passing_notice(const PassingNotice& notice) = 0;
    virtual void hide_passing_notice() = 0;
    // The overlay at the bottom of the page that names the link under the pointer; an empty text hides it.
    virtual void show_link_hint(std::string_view text) = 0;
    virtual void show_find_status(std::string_view text) = 0;
    virtual void search_page(PageSearch search) = 0;
    virtual void leave_full_screen() = 0;
    // While the user's full screen lasts (offered), the pointer at the screen's top edge brings a bar with
    // the button that leaves it, for as long as the session says (WindowEvents::leave_bar_shown).
    virtual void offer_leave_bar(bool offered) = 0;
    // Shows the progress of the load under way once it has gone on this long, until it ends.
    virtual void show_load_progress_after(std::chrono::milliseconds delay) = 0;
    // While a navigation away from the page shown is pending, shows a picture of that page that keeps
    // changing as the page does, until the navigation commits or ends.
    virtual void show_page_picture_while_pending() = 0;
    // The view's background: the window's own colour (the application's own pages), or the pages' white.
    virtual void set_own_background(bool own) = 0;
    // The question above the page while the web process behind the view does not answer (its Wait tells
    // WindowEvents::unresponsive_wait_chosen, its End ends the process), and the asking again of every
    // window's session which pages do not answer (WindowEvents::pages_unresponsive).
    virtual void show_unresponsive_question(const UnresponsiveQuestion& question) = 0;
    virtual void hide_unresponsive_question() = 0;
    virtual void tell_unresponsive_pages() = 0;
    // Puts a sign-in request that waited its turn to the session again (WindowEvents::sign_in_requested).
    virtual void take_sign_in(SignInTicket ticket) = 0;
    // Runs the print dialog for the page shown; returns once it has closed, which this window may not
    // outlive.
    virtual void run_print_dialog() = 0;
};

} // namespace kavetta::platform
