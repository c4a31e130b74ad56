// A window session's sign-ins: which of the servers' questions the window asks, and what an answer does.

#include "app/window_session.h"

#include "policy/sign_in.h"

namespace kavetta::app {

platform::SignInQuestion WindowSession::sign_in_requested(platform::SignInRequest& request,
                                                          platform::SignInTicket ticket)
{
    request.another_asked = m_sign_in_turns.another_asked(ticket);
    request.shown_address = m_shown_address;
    request.page_pending = m_page_pending;
    // While a load of the top frame is pending, that is what waits for the answer. The view goes on naming
    // the page shown until the new one commits, so the pending address is the last navigation's, where it
    // asked for its address alone.
    if (m_page_pending && !m_last_get_navigation.empty())
        request.page_address = m_last_get_navigation;
    using Action = platform::SignInQuestion::Action;
    auto question = policy::ask_sign_in(m_app.sites, m_app.certificate_choices, request);
    switch (question.action) {
    case Action::Ask:
    case Action::Wait: break;
    case Action::Cancel: carry_out(policy::answer_sign_in(m_app.certificate_choices, request, {})); break;
    case Action::AnswerRemembered:
    case Action::GoWithout:
        policy::note_certificate_answer(m_withheld_certificates, request, question.action == Action::AnswerRemembered);
        break;
    }
    m_sign_in_turns.note(ticket, question.action);
    m_sign_ins_ahead.requested(ticket);
    return question;
}

void WindowSession::sign_in_answered(const platform::SignInRequest& request, const platform::SignInOutcome& outcome)
{
    m_sign_in_turns.answered();
    policy::note_certificate_answer(m_withheld_certificates, request, outcome.answered);
    // The engine's network process may ask before its web process has told the window that the load
    // waiting on the question started; by the answer the window has heard of that load.
    platform::SignInRequest answered = request;
    if (!answered.page_pending && m_page_pending) {
        answered.page_pending = true;
        if (!m_last_get_navigation.empty())
            answered.page_address = m_last_get_navigation;
    }
    carry_out(policy::answer_sign_in(m_app.certificate_choices, answered, outcome));
    take_waiting_sign_ins();
}

void WindowSession::sign_in_withdrawn(platform::SignInTicket ticket)
{
    m_sign_in_turns.withdrawn(ticket);
    m_sign_ins_ahead.withdrawn(ticket);
    take_waiting_sign_ins();
}

void WindowSession::take_waiting_sign_ins()
{
    // A request handed back may be answered without a question, and the next one is then taken.
    while (auto next = m_sign_in_turns.take_next())
        m_window->take_sign_in(*next);
}

} // namespace kavetta::app
