#include "app/window_session.h"

#include "app/carry_out.h"
#include "menu/find_status.h"
#include "platform/local_content.h"
#include "policy/downloads.h"
#include "policy/feedback.h"
#include "policy/focus_order.h"
#include "policy/link_menu.h"
#include "policy/permissions.h"
#include "policy/texts.h"
#include "policy/window_title.h"

#include <algorithm>
#include <utility>

namespace kavetta {

namespace {

bool is_local_address(std::string_view address)
{
    auto url = base::Url::parse(address);
    return url && is_local_page(*url);
}

} // namespace

WindowSession::WindowSession(App& app, WindowKind kind, std::string label, std::string start_address,
                             std::string opener_address, std::function<Clock::time_point()> now)
    : m_app(app)
    , m_kind(kind)
    , m_label(std::move(label))
    , m_start_address(std::move(start_address))
    , m_opener_address(std::move(opener_address))
    , m_now(std::move(now))
{
}

void WindowSession::attach(platform::Window& window)
{
    m_window = &window;
    // The application's own pages are drawn over the window's background, the first one included.
    m_window->set_own_background(is_local_address(m_start_address));
}

bool WindowSession::navigation_requested(const platform::NavigationRequest& request)
{
    // Only a navigation that asked for its address alone is repeated by loading the address again.
    m_last_get_navigation = request.asks_address_alone ? request.address : std::string();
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
    return url ? decide_response(*url, response.view_can_show, response.status) : platform::ResponseHandling::Refuse;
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
    auto start = download_start_decision(m_app.sites,
                                         { .address = m_window->address(), .opener_address = m_opener_address }, action,
                                         m_app.download_presses);
    if (start.spends_press)
        m_app.download_presses.spend(action);
    return start.allow;
}

void WindowSession::load_started(const std::string& address)
{
    m_page_pending = true;
    if (auto delay = decide_load_progress(address, m_shown_address))
        m_window->show_load_progress_after(*delay);
    // The loader page must go on changing while the site is slow (its retry block, the focus on its
    // button), though the web view holds the drawing of the page shown until the new page has painted.
    if (m_on_local_page)
        m_window->show_page_picture_while_pending();
}

bool WindowSession::page_committed(const std::string& address)
{
    m_page_pending = false;
    m_shown_address = address;
    m_on_local_page = is_local_address(address);
    m_window->set_own_background(m_on_local_page);
    m_window->hide_notice();
    // The count is of the document searched: a new one is counted at the next step, from its start.
    m_find_count.reset();
    show_find_status(platform::FindStep::Start, std::nullopt);
    m_second_try_address.clear();
    auto url = base::Url::parse(address);
    return !url || top_page_may_stay(m_kind, *url);
}

void WindowSession::load_finished(const std::string& title)
{
    // A page without a title may never change the title the web view cleared before it committed; a load
    // that failed or became a download ends here too, with the old page still shown.
    set_title({ .title = title,
                .moment = platform::PageTitle::Moment::LoadEnded,
                .page_pending = std::exchange(m_page_pending, false) });
}

void WindowSession::title_changed(const std::string& title)
{
    set_title({ .title = title, .moment = platform::PageTitle::Moment::Changed, .page_pending = m_page_pending });
}

void WindowSession::set_title(const platform::PageTitle& page)
{
    // A page without a title of its own shows the window's first title, the product name.
    if (auto title = window_title(page, m_app.settings.product_name))
        (void)m_window->set_title(*title);
}

void WindowSession::load_failed(const std::string& address, platform::LoadFailureCause cause, bool through_proxy)
{
    carry_out(platform::LoadFailure { .address = address,
                                      .shown_address = m_shown_address,
                                      .cause = cause,
                                      .certificate = platform::CertificateProblem::Other,
                                      .repeatable = address == m_last_get_navigation,
                                      .second_try = address == m_second_try_address,
                                      .through_proxy = through_proxy,
                                      .form = sent_form(address) });
}

void WindowSession::certificate_refused(const std::string& address, platform::CertificateProblem problem)
{
    carry_out(platform::LoadFailure { .address = address,
                                      .shown_address = m_shown_address,
                                      .cause = platform::LoadFailureCause::Certificate,
                                      .certificate = problem,
                                      .repeatable = false,
                                      .second_try = false,
                                      .through_proxy = false,
                                      .form = sent_form(address) });
}

platform::SentForm WindowSession::sent_form(const std::string& address) const
{
    return !address.empty() && address == m_last_form_navigation ? m_last_form : platform::SentForm::None;
}

void WindowSession::carry_out(const platform::LoadFailure& failure)
{
    carry_out(answer_load_failure(with_certificate_withheld(m_withheld_certificates, failure)));
}

platform::SignInQuestion WindowSession::sign_in_requested(platform::SignInRequest& request)
{
    request.shown_address = m_shown_address;
    request.page_pending = m_page_pending;
    // While a load of the top frame is pending, that is what waits for the answer. The view goes on naming
    // the page shown until the new one commits, so the pending address is the last navigation's, where it
    // asked for its address alone.
    if (m_page_pending && !m_last_get_navigation.empty())
        request.page_address = m_last_get_navigation;
    using Action = platform::SignInQuestion::Action;
    auto question = ask_sign_in(m_app.sites, m_app.certificate_choices, request);
    switch (question.action) {
    case Action::Ask:
    case Action::Wait: break;
    case Action::Cancel: carry_out(answer_sign_in(m_app.certificate_choices, request, {})); break;
    case Action::AnswerRemembered:
    case Action::GoWithout:
        note_certificate_answer(m_withheld_certificates, request, question.action == Action::AnswerRemembered);
        break;
    }
    return question;
}

void WindowSession::sign_in_answered(const platform::SignInRequest& request, const platform::SignInOutcome& outcome)
{
    note_certificate_answer(m_withheld_certificates, request, outcome.answered);
    carry_out(answer_sign_in(m_app.certificate_choices, request, outcome));
}

void WindowSession::carry_out(const platform::LoadFailureAnswer& answer)
{
    // A failed load keeps the page that was shown, with its timers running: the loader's retry block
    // depends on it.
    if (!answer.page_script.empty())
        (void)m_window->evaluate_script(answer.page_script);
    if (answer.notice) {
        m_notice_retry_address = answer.notice->retry_address;
        m_notice_resend = answer.notice->resend;
        m_window->show_notice(*answer.notice);
    }
    m_second_try_address.clear();
    if (answer.load_again) {
        m_second_try_address = *answer.load_again;
        (void)m_window->load(*answer.load_again);
    }
}

void WindowSession::notice_retry_pressed()
{
    // A form is sent again by the page, which still holds what was typed, and only once the user has
    // said so; the notice stays while the question is asked, so that a no leaves everything as it was.
    if (m_notice_resend) {
        m_window->ask_to_resend_form(*m_notice_resend);
        return;
    }
    m_window->hide_notice();
    (void)m_window->load(m_notice_retry_address);
}

void WindowSession::resend_form_confirmed()
{
    m_window->hide_notice();
    m_window->resend_form(m_notice_retry_address);
}

void WindowSession::form_resent(bool resent)
{
    if (resent || !m_notice_resend)
        return;
    m_window->show_notice({ .message = m_notice_resend->cannot_resend,
                            .retry_label = {},
                            .retry_address = {},
                            .close_label = program_texts.close,
                            .resend = std::nullopt });
    m_notice_resend.reset();
}

base::Result<void> WindowSession::page_command(const platform::PageCommand& command)
{
    return carry_out(answer_page_command(m_app.sites, command, m_label));
}

void WindowSession::page_print(const std::optional<std::string>& caller)
{
    // A refused print is dropped: window.print() has no failure to report to the page.
    (void)carry_out(answer_page_print(m_app.sites, caller, m_label));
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
        return base::Error { std::string(print_dialog_open) };
    m_print_dialog_open = true;
    // The window may be closed while its dialog is open, this session with it.
    std::weak_ptr<WindowSession> alive = weak_from_this();
    m_window->run_print_dialog();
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
        m_window->show_passing_notice(window_full_screen_notice());
    } else if (!full_screen && std::exchange(m_user_full_screen, false)) {
        m_window->hide_passing_notice();
        m_window->offer_leave_bar(false);
    }
}

bool WindowSession::leave_bar_shown(double pointer_y, bool bar_shown, double bar_height)
{
    return m_user_full_screen && shows_leave_bar(pointer_y, bar_shown, bar_height);
}

bool WindowSession::notification_requested(const std::string& page_address)
{
    auto page = base::Url::parse(page_address);
    return page && may_show_notifications(m_app.sites, *page);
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

void WindowSession::find_asked(platform::FindStep step, bool bar_was_open, bool text_empty)
{
    m_find_bar_open = true;
    // The bar opens on the text of the last search, selected so that typing replaces it. Opening it
    // searches nothing: the web view would select the match it finds and take the desktop's selection,
    // and the bar's text with it. A step searches, from the start when the bar has just opened.
    if (step != platform::FindStep::Start)
        find_step(bar_was_open ? step : platform::FindStep::Start, text_empty);
}

void WindowSession::find_step(platform::FindStep step, bool text_empty)
{
    if (text_empty) {
        m_window->search_page(platform::PageSearch::End);
        show_find_status(platform::FindStep::Start, std::nullopt);
        return;
    }
    // A step before the count of a new text has come is taken as part of that new search.
    if (step != platform::FindStep::Start && m_find_count) {
        m_window->search_page(step == platform::FindStep::Next ? platform::PageSearch::Next
                                                               : platform::PageSearch::Previous);
        show_find_status(step, m_find_count);
        return;
    }
    // The bar's status follows once the web view has counted the matches.
    m_find_count.reset();
    m_window->search_page(platform::PageSearch::New);
}

void WindowSession::matches_counted(unsigned count)
{
    // A search ended by closing the bar may still report its count.
    if (!m_find_bar_open)
        return;
    m_find_count = count;
    show_find_status(platform::FindStep::Start, count);
}

void WindowSession::find_bar_closed()
{
    m_window->search_page(platform::PageSearch::End);
    m_find_bar_open = false;
    m_find_count.reset();
    m_find_current = 0;
}

void WindowSession::show_find_status(platform::FindStep step, std::optional<unsigned> count)
{
    platform::FindStatus status = menu::find_status(step, m_find_current, count);
    m_find_current = status.current;
    m_window->show_find_status(status.text);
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
    m_window->show_link_hint(url ? link_hint(m_app.sites, m_kind, *url) : std::string());
}

platform::FocusRegion WindowSession::next_focus(platform::FocusRegion current,
                                                const std::vector<platform::FocusRegion>& shown,
                                                platform::FocusDirection direction)
{
    return next_focus_region(current, shown, direction);
}

platform::LinkMenu WindowSession::link_menu(const std::string& link)
{
    auto url = base::Url::parse(link);
    return url ? decide_link_menu(m_app.sites, *url) : platform::LinkMenu {};
}

void WindowSession::open_in_browser(const std::string& link)
{
    // Only a link the menu offered to open comes back, so it has parsed before.
    if (auto url = base::Url::parse(link))
        hand_off(m_app, *url);
}

void WindowSession::web_process_ended(platform::WebProcessEnd end)
{
    // A page's element full screen ends with its process, and the web view never says it has left it.
    if (std::exchange(m_page_full_screen, false)) {
        m_window->hide_passing_notice();
        m_window->leave_full_screen();
    }
    const ShownPage page { .address = m_window->address(), .opener_address = m_opener_address };
    Recovery recovery = end == platform::WebProcessEnd::ByProgram
        ? recovery_after_ending(m_app.sites, m_kind, page)
        : recovery_after_crash(m_app.sites, m_kind, page, m_web_process_ends, m_now());
    switch (recovery) {
    case Recovery::Reload: (void)m_window->reload(); break;
    case Recovery::ShowLoaderWithRetry:
        (void)m_window->load(loader_page_with_retry(platform::loader_page_address));
        break;
    case Recovery::GiveUp: break;
    }
}

std::optional<std::string> WindowSession::page_host()
{
    return shown_host({ .address = m_window->address(), .opener_address = m_opener_address });
}

platform::UnresponsiveQuestion WindowSession::unresponsive_question(const std::vector<std::string>& hosts)
{
    return kavetta::unresponsive_question(hosts, m_app.settings.product_name);
}

} // namespace kavetta
