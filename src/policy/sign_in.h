#pragma once

#include "platform/page_loads.h"
#include "platform/sign_in.h"
#include "policy/sites.h"

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace kavetta::policy {

// The certificates the user chose in this run, by the server ("host:port") they were chosen for. Kept in
// memory only: every run asks again.
struct CertificateChoices {
    std::map<std::string, std::string> by_server;
};

// The hosts a window went on without a certificate for, when one asked: a secure connection to such a
// host that then breaks off was ended by the server for want of a certificate, whatever words the
// network found for it (through a proxy server, the server's refusal comes as a bare alert).
struct WithheldCertificates {
    std::set<std::string> hosts;
};

// Notes what a window did with a certificate request: its question's decision, or the user's answer.
void note_certificate_answer(WithheldCertificates& withheld, const platform::SignInRequest& request, bool given);

// The failure as the window tells it: a secure connection that broke off after a certificate was
// withheld from its host is the server asking for a certificate the computer does not have.
platform::LoadFailure with_certificate_withheld(const WithheldCertificates& withheld, platform::LoadFailure failure);

// What a window does when a server or a proxy server asks for a sign-in. A password question says who
// asks: the site's host, or the proxy server; a certificate is asked for only by the sites themselves,
// for a page of theirs or the program's own, and is then answered with the user's earlier choice for the
// same server until that choice is not accepted. Over the loader page the question also tells the page
// that its attempt waits for the user. A window shows one question at a time: while another is asked,
// the sites' and the proxy server's questions wait their turn, and any other server's request is
// cancelled without one, so that no page can pile up questions that each must be answered.
platform::SignInQuestion ask_sign_in(const Sites& sites, const CertificateChoices& choices,
                                     const platform::SignInRequest& request);

// A window's sign-in questions in turn: one on screen at a time, and the requests that wait for it in
// the order they came, each known by the backend's ticket.
class SignInTurns {
public:
    // Whether another question of the window is on screen or waits before the request; the request
    // taken in its turn comes before those still waiting.
    bool another_asked(platform::SignInTicket ticket) const;
    // Notes what the window does with the request: it is asked, or waits its turn behind the others.
    void note(platform::SignInTicket ticket, platform::SignInQuestion::Action action);
    // The question on screen was answered, or the request was withdrawn (its load ended otherwise),
    // whether it was asked or waited: it is not taken.
    void answered();
    void withdrawn(platform::SignInTicket ticket);
    // The request to take next while no question is on screen, which leaves the line; none when none waits.
    std::optional<platform::SignInTicket> take_next();

private:
    std::optional<platform::SignInTicket> m_asked;
    std::deque<platform::SignInTicket> m_waiting;
    std::optional<platform::SignInTicket> m_in_turn;
};

// The engine's network process may ask for a load's sign-in before its web process has told the window
// that the load started; at that start the engine withdraws its request as one of the page being left,
// and the load ends with no question. A request that came after the navigation was asked about and
// before its load started, and is withdrawn by then, is that load's: the load is tried again, which asks
// anew, a few times in a row at most.
class SignInsAheadOfLoads {
public:
    // The window's top frame, or one of its frames, asks to go somewhere: the requests before it are not
    // its load's.
    void navigation_requested();
    void requested(platform::SignInTicket ticket);
    void withdrawn(platform::SignInTicket ticket);
    // A load of the top frame started: whether it is tried again.
    bool load_started();

private:
    static constexpr unsigned tries_in_a_row = 3;
    bool m_load_unstarted = false;
    std::set<platform::SignInTicket> m_ahead;
    bool m_ahead_withdrawn = false;
    unsigned m_tries = 0;
};

// What a window does after the user answered its sign-in question: a certificate chosen is remembered
// for the server; a password question cancelled while the page waited on it is told, on the loader page
// at once, above a site page as a notice whose Try again loads the page again.
platform::LoadFailureAnswer answer_sign_in(CertificateChoices& choices, const platform::SignInRequest& request,
                                           const platform::SignInOutcome& outcome);

} // namespace kavetta::policy
