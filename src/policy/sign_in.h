#pragma once

#include "platform/page_loads.h"
#include "platform/sign_in.h"
#include "policy/sites.h"

#include <map>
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

// What a window does after the user answered its sign-in question: a certificate chosen is remembered
// for the server; a password question cancelled while the page waited on it is told, on the loader page
// at once, above a site page as a notice whose Try again loads the page again.
platform::LoadFailureAnswer answer_sign_in(CertificateChoices& choices, const platform::SignInRequest& request,
                                           const platform::SignInOutcome& outcome);

} // namespace kavetta::policy
