// A window session's answers to its page's requests: the page commands, print and its one dialog, full
// screen and Escape, notifications.

#include "app/window_session.h"

#include "policy/full_screen.h"
#include "policy/permissions.h"
#include "policy/texts.h"

#include <memory>
#include <utility>

namespace kavetta::app {

base::Result<void> WindowSession::page_command(const platform::PageCommand& command)
{
    return carry_out(policy::answer_page_command(m_app.sites, command, m_label));
}

void WindowSession::page_print(const std::optional<std::string>& caller)
{
    // A refused print is dropped: window.print() has no failure to report to the page.
    (void)carry_out(policy::answer_page_print(m_app.sites, caller, m_label));
}

base::Result<void> WindowSession::carry_out(const platform::PageCommandAnswer& answer)
{
    switch (answer.action) {
    case platform::PageCommandAnswer::Action::Print: return print_requested();
    case platform::PageCommandAnswer::Action::SetZoom: return m_window->set_zoom(answer.zoom_factor);
    case platform::PageCommandAnswer::Action::Refuse: break;
    }
    return base::Error { answer.refusal_text };
}

base::Result<void> WindowSession::print_requested()
{
    // The dialog runs the main loop until it closes, in which more requests to print can come; a second
    // dialog over the first would pile up behind it.
    if (m_print_dialog_open)
        return base::Error { std::string(policy::english_texts.print_dialog_open) };
    if (m_app.print_dialog_open)
        return base::Error { std::string(policy::english_texts.print_dialog_open_elsewhere) };
    m_print_dialog_open = true;
    m_app.print_dialog_open = true;
    // The window may be closed while its dialog is open, this session with it; the program outlives it.
    std::weak_ptr<WindowSession> alive = weak_from_this();
    App& app = m_app;
    m_window->run_print_dialog();
    app.print_dialog_open = false;
    if (!alive.expired())
        m_print_dialog_open = false;
    return {};
}

void WindowSession::page_full_screen_changed(bool full_screen)
{
    m_page_full_screen = full_screen;
    if (!full_screen) {
        m_window->hide_passing_notice();
        return;
    }
    if (auto notice = m_full_screen_notices.on_enter(
            m_app.sites, { .address = m_window->address(), .opener_address = m_opener_address },
            m_app.settings.product_name))
        m_window->show_passing_notice(*notice);
}

void WindowSession::window_full_screen_changed(bool full_screen)
{
    // A page's own request comes as the view's enter-fullscreen before the window's state changes; any
    // other full screen is the user's.
    if (full_screen && !m_page_full_screen) {
        m_user_full_screen = true;
        m_window->offer_leave_bar(true);
        m_window->show_passing_notice(policy::window_full_screen_notice());
    } else if (!full_screen && std::exchange(m_user_full_screen, false)) {
        m_window->hide_passing_notice();
        m_window->offer_leave_bar(false);
    }
}

bool WindowSession::leave_bar_shown(double pointer_y, bool bar_shown, double bar_height)
{
    return m_user_full_screen && policy::shows_leave_bar(pointer_y, bar_shown, bar_height);
}

bool WindowSession::notification_requested(const std::string& page_address)
{
    auto page = base::Url::parse(page_address);
    return page && policy::may_show_notifications(m_app.sites, *page);
}

bool WindowSession::escape_pressed(bool window_full_screen, bool find_bar_has_keys)
{
    // Escape leaves the window's full screen, unless a page shows an element full screen: the web view
    // ends that itself; nor while the find bar has the keys: Escape closes the bar first.
    if (m_page_full_screen || find_bar_has_keys || !window_full_screen)
        return false;
    m_window->leave_full_screen();
    return true;
}

} // namespace kavetta::app
