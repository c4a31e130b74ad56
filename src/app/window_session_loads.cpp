// A window session's page loads: the load pending and the page shown, the title, a failed load's notice
// and its second try, and the form sent again.

#include "app/window_session.h"

#include "platform/local_content.h"
#include "policy/feedback.h"
#include "policy/navigation.h"
#include "policy/sign_in.h"
#include "policy/texts.h"
#include "policy/window_title.h"

#include <utility>

namespace kavetta::app {

bool WindowSession::is_local_address(std::string_view address)
{
    auto url = base::Url::parse(address);
    return url && policy::is_local_page(*url);
}

void WindowSession::load_started(const std::string& address)
{
    m_page_pending = true;
    if (auto delay = policy::decide_load_progress(address, m_shown_address))
        m_window->show_load_progress_after(*delay);
    // The loader page must go on changing while the site is slow (its retry block, the focus on its
    // button), though the web view holds the drawing of the page shown until the new page has painted.
    if (m_on_local_page)
        m_window->show_page_picture_while_pending();
    // The engine has just withdrawn this load's sign-in, which came ahead of its start: the load goes on
    // without a question unless it is tried again. Only the load of the address last asked for alone is:
    // a form sent is not sent again unasked, and a frame's navigation since (WebKit tells no frame apart)
    // leaves the load as it is rather than taking the frame's address to the window.
    if (m_sign_ins_ahead.load_started() && address == m_last_get_navigation)
        (void)m_window->load(address);
}

bool WindowSession::page_committed(const std::string& address)
{
    m_page_pending = false;
    m_shown_address = address;
    m_on_local_page = is_local_address(address);
    m_window->set_own_background(m_on_local_page);
    m_window->hide_notice();
    m_passwords.page_committed(address);
    // The count is of the document searched: a new one is counted at the next step, from its start.
    m_find_count.reset();
    show_find_status(platform::FindStep::Start, std::nullopt);
    m_second_try_address.clear();
    auto url = base::Url::parse(address);
    return !url || policy::top_page_may_stay(m_kind, *url);
}

void WindowSession::load_finished(const std::string& title)
{
    // A page without a title may never change the title the web view cleared before it committed; a load
    // that failed or became a download ends here too, with the old page still shown.
    set_title({ .title = title,
                .moment = platform::PageTitle::Moment::LoadEnded,
                .page_pending = std::exchange(m_page_pending, false) });
    m_passwords.load_finished();
}

void WindowSession::title_changed(const std::string& title)
{
    set_title({ .title = title, .moment = platform::PageTitle::Moment::Changed, .page_pending = m_page_pending });
}

void WindowSession::sign_in_form_sent(const platform::SentSignInForm& sent)
{
    m_passwords.sign_in_form_sent(sent);
}

void WindowSession::sign_in_form_shown(const platform::SignInForm& form)
{
    m_passwords.sign_in_form_shown(form);
}

void WindowSession::set_title(const platform::PageTitle& page)
{
    // A page without a title of its own shows the window's first title, the product name.
    if (auto title = policy::window_title(page, m_app.settings.product_name))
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
    carry_out(policy::answer_load_failure(policy::with_certificate_withheld(m_withheld_certificates, failure)));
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
        m_passwords.notice_replaced();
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
    if (m_passwords.notice_pressed())
        return;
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
    m_passwords.notice_replaced();
    m_window->show_notice({ .message = m_notice_resend->cannot_resend,
                            .retry_label = {},
                            .retry_address = {},
                            .close_label = policy::program_texts.close,
                            .resend = std::nullopt });
    m_notice_resend.reset();
}

} // namespace kavetta::app
