/*
 * Decides how a window meets a request for a password, a certificate or a PIN, and what it says
 * afterwards. ask_sign_in turns a request into an action, and answer_sign_in takes the outcome,
 * storing a chosen certificate in the CertificateChoices that later requests read. The hosts noted
 * as withheld change the cause given for a later failed load. SignInTurns and SignInsAheadOfLoads
 * keep state by ticket: one holds the line of questions, the other decides whether a load is tried
 * again.
 */
#include "policy/sign_in.h"

#include "policy/feedback.h"
#include "policy/navigation.h"
#include "policy/texts.h"

namespace kavetta::policy {

namespace {

using platform::SignInQuestion;
using platform::SignInRequest;

// The lookup in ask_sign_in and the store in answer_sign_in share this key, so its form must match
// for both. A choice made for port 443 is not reused on 8443.
std::string server_key(const SignInRequest& request)
{
    return request.host + ":" + std::to_string(request.port);
}

// A server address as the web view would load it, for the origin test; an IPv6 host comes bare.
std::optional<base::Url> server_address(const SignInRequest& request)
{
    const bool bare_ipv6 = request.host.find(':') != std::string::npos && !request.host.starts_with('[');
    const std::string host = bare_ipv6 ? "[" + request.host + "]" : request.host;
    auto url = base::Url::parse("https://" + host + ":" + std::to_string(request.port) + "/");
    if (!url)
        return std::nullopt;
    return *url;
}

bool is_sites_own(const Sites& sites, const std::string& address)
{
    auto url = base::Url::parse(address);
    return url && (is_site_origin(sites, *url) || is_local_page(*url));
}

// A site's request for a certificate, for a page of a site's or the program's own: any other is never
// put to the user, so that no other origin learns which certificates the computer holds or gets one used.
bool may_ask_for_certificate(const Sites& sites, const SignInRequest& request)
{
    auto server = server_address(request);
    return !request.for_proxy && server && is_site_origin(sites, *server) && is_sites_own(sites, request.page_address);
}

// Whose password question it is. Another site's (a page of its in a pop-up, or framed in a site page) is
// asked in the program's own dialog too, so it says plainly that the staff password is not for it: the
// same words as the site's would let any page ask for the staff password in the program's voice.
const Text& password_question(const Sites& sites, const SignInRequest& request)
{
    if (request.for_proxy)
        return program_texts.proxy_asks_sign_in;
    auto server = server_address(request);
    return server && is_site_origin(sites, *server) ? program_texts.site_asks_sign_in
                                                    : program_texts.other_site_asks_sign_in;
}

std::string with_refusal(std::string message, bool retry, const Text& refusal)
{
    if (!retry)
        return message;
    return std::string(refusal).append("\n").append(message);
}

std::string waiting_script(const SignInRequest& request)
{
    if (!request.page_pending || !is_loader_page(request.shown_address))
        return {};
    return loader_reason_script(LoaderReason::SigningIn, LoaderBlock::OnItsTimer);
}

// Starts from a fresh question, so texts that ask_sign_in had already filled in are dropped when
// the request has to wait or is cancelled.
SignInQuestion without_question(SignInQuestion::Action action, std::string certificate = {})
{
    SignInQuestion question;
    question.action = action;
    question.certificate = std::move(certificate);
    return question;
}

platform::LoadFailureAnswer telling(std::optional<platform::Notice> notice, std::string page_script)
{
    return { .notice = std::move(notice), .page_script = std::move(page_script), .load_again = std::nullopt };
}

} // namespace

SignInQuestion ask_sign_in(const Sites& sites, const CertificateChoices& choices, const SignInRequest& request)
{
    SignInQuestion question;
    question.cancel_label = std::string(program_texts.cancel);
    switch (request.kind) {
    case SignInRequest::Kind::Password:
        question.title = std::string(program_texts.sign_in_title);
        question.message = with_refusal(fill_in(password_question(sites, request), request.host), request.retry,
                                        program_texts.sign_in_not_accepted);
        question.user_label = std::string(program_texts.user_name);
        question.password_label = std::string(program_texts.password);
        if (request.can_keep)
            question.keep_label = std::string(program_texts.keep_password);
        question.accept_label = std::string(program_texts.sign_in);
        break;
    case SignInRequest::Kind::Certificate: {
        if (!may_ask_for_certificate(sites, request))
            return without_question(SignInQuestion::Action::GoWithout);
        // On a retry the remembered certificate is passed over, or the refused one would be given
        // again. The entry itself stays until answer_sign_in overwrites it.
        if (auto chosen = choices.by_server.find(server_key(request));
            chosen != choices.by_server.end() && !request.retry)
            return without_question(SignInQuestion::Action::AnswerRemembered, chosen->second);
        question.title = std::string(program_texts.certificate_title);
        question.message = with_refusal(fill_in(program_texts.site_asks_certificate, request.host), request.retry,
                                        program_texts.certificate_not_accepted);
        question.certificate_list_label = std::string(program_texts.certificate_list);
        question.certificate_file_choice = std::string(program_texts.certificate_file_choice);
        question.certificate_file_label = std::string(program_texts.certificate_file);
        question.certificate_password_label = std::string(program_texts.certificate_file_password);
        question.certificate_not_a_file = std::string(program_texts.certificate_not_a_file);
        question.accept_label = std::string(program_texts.use_certificate);
        break;
    }
    case SignInRequest::Kind::CertificatePin:
        if (!may_ask_for_certificate(sites, request))
            return without_question(SignInQuestion::Action::GoWithout);
        question.title = std::string(program_texts.pin_title);
        question.message = with_refusal(fill_in(program_texts.token_asks_pin, request.host), request.retry,
                                        program_texts.pin_not_accepted);
        question.pin_label = std::string(program_texts.pin);
        question.accept_label = std::string(program_texts.unlock);
        break;
    }
    // Tested after the switch, so a request that goes without a certificate or has a remembered
    // one is settled even while another question is open. Certificate and PIN requests that get
    // this far are for a site's server, so only a password request can be cancelled here.
    if (request.another_asked) {
        auto server = server_address(request);
        const bool sites_own = request.for_proxy || (server && is_site_origin(sites, *server));
        return without_question(sites_own ? SignInQuestion::Action::Wait : SignInQuestion::Action::Cancel);
    }
    question.action = SignInQuestion::Action::Ask;
    question.page_script = waiting_script(request);
    return question;
}

// The last answer for a host counts: giving a certificate takes back an earlier refusal. Hosts are
// held without their port, so an answer on one port stands for the whole host.
void note_certificate_answer(WithheldCertificates& withheld, const SignInRequest& request, bool given)
{
    if (request.kind == SignInRequest::Kind::Password)
        return;
    if (given)
        withheld.hosts.erase(request.host);
    else
        withheld.hosts.insert(request.host);
}

platform::LoadFailure with_certificate_withheld(const WithheldCertificates& withheld, platform::LoadFailure failure)
{
    if (failure.cause != platform::LoadFailureCause::SecureConnectionFailed)
        return failure;
    auto url = base::Url::parse(failure.address);
    auto host = url ? url->host() : std::nullopt;
    if (host && withheld.hosts.contains(std::string(*host)))
        failure.cause = platform::LoadFailureCause::CertificateRequired;
    return failure;
}

platform::LoadFailureAnswer answer_sign_in(CertificateChoices& choices, const SignInRequest& request,
                                           const platform::SignInOutcome& outcome)
{
    // Stored before the page_pending test, so a choice is remembered even when no page waits on
    // the request. The assignment replaces an earlier entry, such as one refused before a retry.
    if (request.kind == SignInRequest::Kind::Certificate && outcome.answered && !outcome.certificate.empty())
        choices.by_server[server_key(request)] = outcome.certificate;
    if (!request.page_pending)
        return {};
    const bool on_loader = is_loader_page(request.shown_address);
    // A certificate refused or a PIN not given ends in the server's own answer, which the failed load tells;
    // an answered question lets the attempt go on, and the loader back to its usual words.
    if (outcome.answered || request.kind != SignInRequest::Kind::Password) {
        if (on_loader && outcome.answered)
            return telling(std::nullopt, loader_reason_script(LoaderReason::Unreachable, LoaderBlock::OnItsTimer));
        return {};
    }
    // Only a password question left unanswered gets this far.
    if (on_loader)
        return telling(
            std::nullopt,
            loader_reason_script(request.for_proxy ? LoaderReason::ProxySignInCancelled : LoaderReason::SignInCancelled,
                                 LoaderBlock::AtOnce));
    // The notice names the page's host, not request.host, which for a proxy request is the proxy
    // server. A page address without a host gets no notice.
    auto url = base::Url::parse(request.page_address);
    auto host = url ? url->host() : std::nullopt;
    if (!host || host->empty())
        return {};
    return telling(
        failure_notice(
            fill_in(request.for_proxy ? program_texts.proxy_sign_in_cancelled : program_texts.sign_in_cancelled, *host),
            request.page_address),
        {});
}

bool SignInTurns::another_asked(platform::SignInTicket ticket) const
{
    // With ticket 1 on screen and 2 and 3 waiting, the answer is true for each. Once 1 is
    // answered, take_next gives 2 and leaves 3 in line: 2 now gets false, while a new ticket 4
    // gets true because 3 came first.
    return m_asked || (!m_waiting.empty() && m_in_turn != ticket);
}

void SignInTurns::note(platform::SignInTicket ticket, platform::SignInQuestion::Action action)
{
    // The turn is used up whatever the decision. Actions other than Ask and Wait leave nothing
    // behind, as those requests are settled without the user.
    if (m_in_turn == ticket)
        m_in_turn.reset();
    if (action == platform::SignInQuestion::Action::Ask)
        m_asked = ticket;
    else if (action == platform::SignInQuestion::Action::Wait)
        m_waiting.push_back(ticket);
}

void SignInTurns::answered()
{
    m_asked.reset();
}

void SignInTurns::withdrawn(platform::SignInTicket ticket)
{
    if (m_asked == ticket)
        m_asked.reset();
    std::erase(m_waiting, ticket);
}

std::optional<platform::SignInTicket> SignInTurns::take_next()
{
    if (m_asked || m_waiting.empty())
        return std::nullopt;
    // From here until note() is called for it, the ticket is in neither m_asked nor m_waiting;
    // m_in_turn alone puts it before those still in line.
    m_in_turn = m_waiting.front();
    m_waiting.pop_front();
    return m_in_turn;
}

void SignInsAheadOfLoads::navigation_requested()
{
    // m_tries is left as it is, so that the limit also holds when a repeated load is announced
    // here as a new navigation.
    m_load_unstarted = true;
    m_ahead.clear();
    m_ahead_withdrawn = false;
}

void SignInsAheadOfLoads::requested(platform::SignInTicket ticket)
{
    // The backend's tickets may be used again for later requests.
    if (m_load_unstarted)
        m_ahead.insert(ticket);
    else
        m_ahead.erase(ticket);
}

void SignInsAheadOfLoads::withdrawn(platform::SignInTicket ticket)
{
    // erase returns 0 for a ticket that was not noted ahead of the load, so withdrawing such a
    // request causes no new try.
    if (m_ahead.erase(ticket) > 0)
        m_ahead_withdrawn = true;
}

bool SignInsAheadOfLoads::load_started()
{
    // When every start follows a withdrawal, the result is true at m_tries 0, 1 and 2, then false
    // at 3, which sets the count back to 0. A start with nothing withdrawn ahead of it also resets
    // the count.
    const bool again = m_ahead_withdrawn && m_tries < tries_in_a_row;
    m_tries = again ? m_tries + 1 : 0;
    m_load_unstarted = false;
    m_ahead.clear();
    m_ahead_withdrawn = false;
    return again;
}

} // namespace kavetta::policy
