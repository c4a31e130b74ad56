// A window session's navigations, new windows and downloads, its links, and its web process's end.

#include "app/window_session.h"

#include "app/carry_out.h"
#include "platform/local_content.h"
#include "policy/downloads.h"
#include "policy/feedback.h"
#include "policy/focus_order.h"
#include "policy/link_menu.h"
#include "policy/navigation.h"

#include <algorithm>
#include <utility>

namespace kavetta::app {

WindowSession::WindowSession(App& app, policy::WindowKind kind, std::string label, std::string start_address,
                             std::string opener_address, std::function<Clock::time_point()> now)
    : m_app(app)
    , m_kind(kind)
    , m_label(std::move(label))
    , m_start_address(std::move(start_address))
    , m_opener_address(std::move(opener_address))
    , m_now(std::move(now))
    , m_passwords(app)
{
}

void WindowSession::attach(platform::Window& window)
{
    m_window = &window;
    m_passwords.attach(window);
    // The application's own pages are drawn over the window's background, the first one included.
    m_window->set_own_background(is_local_address(m_start_address));
}

bool WindowSession::navigation_requested(const platform::NavigationRequest& request)
{
    // Only a navigation that asked for its address alone is repeated by loading the address again.
    m_last_get_navigation = request.asks_address_alone ? request.address : std::string();
    m_sign_ins_ahead.navigation_requested();
    m_last_form_navigation = request.asks_address_alone ? std::string() : request.address;
    m_last_form = request.sends_form_of_page ? platform::SentForm::FromPage : platform::SentForm::Other;
    // A page's script can start many navigations before the first becomes a download; the latest few are
    // enough to find each download's own.
    constexpr std::size_t presses_kept = 64;
    if (m_navigation_presses.size() == presses_kept)
        m_navigation_presses.pop_front();
    m_navigation_presses.emplace_back(request.address, request.user_action);
    // The web view hands over addresses it has already parsed; one that does not read as an absolute URL
    // is refused.
    auto url = base::Url::parse(request.address);
    return url && carry_out_navigation_start(m_app, m_kind, request.start, request.user_action, *url);
}

platform::ResponseHandling WindowSession::response_arrived(const platform::Response& response)
{
    // A response comes only for a navigation that was allowed, so its address has parsed before.
    auto url = base::Url::parse(response.address);
    return url ? policy::decide_response(*url, response) : platform::ResponseHandling::Refuse;
}

platform::NewWindowResponse WindowSession::new_window_requested(platform::NewWindowAsk ask)
{
    platform::NewWindowRequest request;
    request.target = std::move(ask.target);
    // Only a window.open call with features asks for a geometry; a link, a form or a call without features
    // asks for none, whatever the web view reports for the new window.
    request.features = m_open_features;
    request.configuration = std::move(ask.configuration);
    request.opener_address = std::move(ask.opener_address);
    // The web view does not count the choice of its context menu's "Open Link in New Window" as a
    // gesture; it is the user's as much as a click on the link, for a short while.
    auto chosen_at = std::exchange(m_new_window_chosen_at, std::nullopt);
    const bool chosen = chosen_at && m_now() - *chosen_at < new_window_choice_lifetime;
    if (ask.user_gesture || chosen)
        request.user_action = ask.last_user_action;
    return handle_new_window(m_app, std::move(request));
}

void WindowSession::window_open_started(std::string features)
{
    m_open_features = std::move(features);
}

void WindowSession::window_open_ended()
{
    m_open_features.reset();
}

void WindowSession::new_window_link_chosen()
{
    m_new_window_chosen_at = m_now();
}

void WindowSession::download_chosen(platform::UserAction action)
{
    m_download_chosen = std::pair(m_now(), action);
}

bool WindowSession::download_starting(const std::string& address)
{
    // The press behind the latest navigation to the address, taken once; else the context menu's choice
    // of a download a moment ago.
    platform::UserAction action = 0;
    auto navigation = std::find_if(m_navigation_presses.rbegin(), m_navigation_presses.rend(),
                                   [&address](const auto& entry) { return entry.first == address; });
    if (navigation != m_navigation_presses.rend()) {
        action = navigation->second;
        m_navigation_presses.erase(std::next(navigation).base());
    } else if (auto chosen = std::exchange(m_download_chosen, std::nullopt);
               chosen && m_now() - chosen->first < new_window_choice_lifetime) {
        action = chosen->second;
    }
    auto start = policy::download_start_decision(m_app.sites,
                                                 { .address = m_window->address(), .opener_address = m_opener_address },
                                                 action, m_app.download_presses);
    if (start.spends_press)
        m_app.download_presses.spend(action);
    return start.allow;
}
void WindowSession::link_opened_apart(const std::string& link, platform::UserAction action)
{
    // The web view hands over the link it would have followed, which has parsed before.
    if (auto url = base::Url::parse(link))
        open_link_apart(m_app, *url, action);
}

void WindowSession::link_hovered(const std::string& link)
{
    auto url = base::Url::parse(link);
    m_window->show_link_hint(url ? policy::link_hint(m_app.sites, m_kind, *url) : std::string());
}

bool WindowSession::page_close_may_ask(platform::UserAction last_press)
{
    // A page that closes its window again and again would ask again as soon as the user chose to stay:
    // it asks once for each of the user's presses in the window.
    if (m_page_close_asked_at == last_press)
        return false;
    m_page_close_asked_at = last_press;
    return true;
}

platform::LinkHintPlace WindowSession::link_hint_place(base::LogicalSize page, base::LogicalSize hint,
                                                       bool right_to_left, base::LogicalPosition pointer)
{
    return policy::link_hint_place(page, hint, right_to_left, pointer);
}

platform::FocusRegion WindowSession::next_focus(platform::FocusRegion current,
                                                const std::vector<platform::FocusRegion>& shown,
                                                platform::FocusDirection direction)
{
    return policy::next_focus_region(current, shown, direction);
}

platform::LinkMenu WindowSession::link_menu(const std::string& link)
{
    auto url = base::Url::parse(link);
    return url ? policy::decide_link_menu(m_app.sites, *url) : platform::LinkMenu {};
}

void WindowSession::open_in_browser(const std::string& link)
{
    // Only a link the menu offered to open comes back, so it has parsed before.
    if (auto url = base::Url::parse(link))
        hand_off(m_app, *url);
}

void WindowSession::web_process_ended(platform::WebProcessEnd end)
{
    // The question about the process goes with it, and so does a wait for it to answer.
    m_waiting_for_process = false;
    m_window->hide_unresponsive_question();
    // A page's element full screen ends with its process, and the web view never says it has left it.
    if (std::exchange(m_page_full_screen, false)) {
        m_window->hide_passing_notice();
        m_window->leave_full_screen();
    }
    const policy::ShownPage page { .address = m_window->address(), .opener_address = m_opener_address };
    policy::Recovery recovery = end == platform::WebProcessEnd::ByProgram
        ? policy::recovery_after_ending(m_app.sites, m_kind, page)
        : policy::recovery_after_crash(m_app.sites, m_kind, page, m_web_process_ends, m_now());
    switch (recovery) {
    case policy::Recovery::Reload: (void)m_window->reload(); break;
    case policy::Recovery::ShowLoaderWithRetry:
        (void)m_window->load(policy::loader_page_with_retry(platform::loader_page_address));
        break;
    case policy::Recovery::GiveUp: break;
    }
}

std::optional<std::string> WindowSession::page_host()
{
    return policy::shown_host({ .address = m_window->address(), .opener_address = m_opener_address });
}

void WindowSession::pages_unresponsive(const std::vector<std::string>& hosts, bool answering)
{
    if (answering) {
        m_waiting_for_process = false;
        m_window->hide_unresponsive_question();
        return;
    }
    // A window whose user chose to wait asks again only when its time to wait is up.
    if (m_waiting_for_process)
        return;
    auto question = policy::unresponsive_question(hosts, m_app.settings.product_name);
    m_unresponsive_ask_again_after = question.ask_again_after;
    m_window->show_unresponsive_question(question);
}

void WindowSession::unresponsive_wait_chosen()
{
    m_window->hide_unresponsive_question();
    m_waiting_for_process = true;
    // Every window's question is brought up to date once the time is up, with the hosts of all the pages
    // that still do not answer; a wait that has ended since (the process answered, or ended) asks nothing.
    m_app.shell.run_later(m_unresponsive_ask_again_after, [alive = weak_from_this(), wait = ++m_unresponsive_waits] {
        auto session = alive.lock();
        if (!session || !session->m_waiting_for_process || session->m_unresponsive_waits != wait)
            return;
        session->m_waiting_for_process = false;
        session->m_window->tell_unresponsive_pages();
    });
}

} // namespace kavetta::app
