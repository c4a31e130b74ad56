/*
 * Checks how a sign-in request is decided and what the user and the page shown are told before and
 * after it. Small helpers build the requests, which go to ask_sign_in for the question and to
 * answer_sign_in for what follows the user's reply, and the results are compared with tables of
 * exact words. The tables start with empty CertificateChoices, while the test of a remembered
 * certificate keeps one object across calls, since an answer stored there changes the next
 * question. Withheld certificates are held in an object of their own, which is consulted when a
 * later load fails.
 */
#include "policy/sign_in.h"

#include "fake/case_name.h"

#include <gtest/gtest.h>
#include <string>

namespace kavetta::policy {
namespace {

using platform::SignInOutcome;
using platform::SignInQuestion;
using platform::SignInRequest;
using Kind = SignInRequest::Kind;
using Action = SignInQuestion::Action;

// The second address is the one the cases call the alternate site. Neither names a port, so both
// stand for 443, the default of https: a request from staff.example on 443 is the site's, one on
// 8443 is not.
const Sites sites { *base::Url::parse("https://staff.example/"), *base::Url::parse("https://staff-backup.example/") };
// With this page shown and a load pending, the expected results are scripts for the page; with a
// site page shown, a cancelled password is expected to give a notice instead.
constexpr const char* loader_page = "app://localhost/index.html";
constexpr const char* site_page = "https://staff.example/rota";
// Compared as a whole string, so the event name, the detail and even the spacing are part of what
// the tests hold fixed.
constexpr const char* signing_in_script =
    "window.dispatchEvent(new CustomEvent(\"kavetta-load-failed\", { detail: \"signing-in\" }));";

// Who asks for a sign-in, and in which words the question says it.
struct QuestionCase {
    const char* name;
    SignInRequest request;
    // Checked for every case, also for those without a message.
    Action action;
    // The question's message, or nullptr for a request that is not put to the user.
    const char* message;
    // Whether the question offers to keep the password, and what the page shown is told.
    bool offers_keeping;
    // Compared only when there is a message: the test returns before this check for a request that
    // is not put to the user.
    const char* page_script;

    // GoogleTest finds this through the type of its argument and prints the case with it when a
    // check fails. The kind appears as its number.
    friend void PrintTo(const QuestionCase& c, std::ostream* os)
    {
        *os << "kind " << static_cast<int>(c.request.kind) << ", " << c.request.host << ":" << c.request.port
            << (c.request.for_proxy ? " (proxy)" : "") << (c.request.retry ? " (retry)" : "") << ", page "
            << c.request.page_address << ", shown " << c.request.shown_address;
    }
};

class SignInQuestionWords : public testing::TestWithParam<QuestionCase> { };

// Cases with a null message stop after the action and the empty message. For the others the cancel
// label is fixed, while the accept label only has to be there, so its wording can change without
// touching the table.
TEST_P(SignInQuestionWords, SaysWhoAsksAndAsksOnlyWhatTheSiteMayAsk)
{
    const auto& c = GetParam();
    // Empty for each case, so no earlier answer can turn an expected Ask into AnswerRemembered.
    CertificateChoices choices;
    auto question = ask_sign_in(sites, choices, c.request);
    EXPECT_EQ(question.action, c.action);
    if (!c.message) {
        EXPECT_EQ(question.message, "");
        return;
    }
    EXPECT_EQ(question.message, c.message);
    // Both sides are negated: the label must be empty exactly when keeping is not offered. A
    // failure prints the label that was found.
    EXPECT_EQ(question.keep_label.empty(), !c.offers_keeping) << question.keep_label;
    EXPECT_EQ(question.page_script, c.page_script);
    EXPECT_EQ(question.cancel_label, "Cancel");
    EXPECT_FALSE(question.accept_label.empty());
}

// Builds a first password request that can be kept, with no other question open. By default the
// page's load is pending; passing false makes it a page's own request with nothing loading. The
// designated initializers have to follow the order in which SignInRequest declares its members.
SignInRequest password(std::string host, unsigned port, bool for_proxy, std::string page, std::string shown,
                       bool pending = true)
{
    return { .kind = Kind::Password,
             .host = std::move(host),
             .port = port,
             .for_proxy = for_proxy,
             .retry = false,
             .can_keep = true,
             .page_address = std::move(page),
             .shown_address = std::move(shown),
             .page_pending = pending,
             .another_asked = false };
}

// Takes its request by value, as the two helpers after it do, so the caller's own stays a first
// attempt and can be used again, and the helpers can be wrapped around any built request.
SignInRequest retried(SignInRequest request)
{
    request.retry = true;
    return request;
}

// With this flag set, a password request that would otherwise be asked is expected to end in Wait
// or Cancel, depending on who asks.
SignInRequest while_another_is_asked(SignInRequest request)
{
    request.another_asked = true;
    return request;
}

// The request is still asked, but the question must then come without a keep label.
SignInRequest not_keepable(SignInRequest request)
{
    request.can_keep = false;
    return request;
}

// Leaves can_keep true although the certificate cases expect no offer to keep anything: the kind
// of request decides that, not the flag. Since the kind is the last parameter, a PIN request has
// to spell out the shown address too.
SignInRequest certificate(std::string host, unsigned port, std::string page, std::string shown = site_page,
                          Kind kind = Kind::Certificate)
{
    return { .kind = kind,
             .host = std::move(host),
             .port = port,
             .for_proxy = false,
             .retry = false,
             .can_keep = true,
             .page_address = std::move(page),
             .shown_address = std::move(shown),
             .page_pending = true,
             .another_asked = false };
}

// Two conditions together bring the signing-in script: the loader page is shown and a load is
// pending. site_at_start meets both; proxy_later shows a site page and loader_page_not_loading has
// nothing pending, so both expect an empty script. The warning about the staff password depends on
// host and port together, so staff.example on 8443 gets it, while a proxy server is named as such
// and does not. A retry puts its own line in front of the usual message.
INSTANTIATE_TEST_SUITE_P(
    Password, SignInQuestionWords,
    testing::Values(
        QuestionCase { "site_at_start", password("staff.example", 443, false, "https://staff.example/", loader_page),
                       Action::Ask, "staff.example asks you to sign in.", true, signing_in_script },
        QuestionCase { "proxy_at_start", password("proxy.corp", 3128, true, "https://staff.example/", loader_page),
                       Action::Ask, "The proxy server proxy.corp asks you to sign in.", true, signing_in_script },
        QuestionCase { "proxy_later", password("10.0.0.8", 8080, true, site_page, "https://staff.example/"),
                       Action::Ask, "The proxy server 10.0.0.8 asks you to sign in.", true, "" },
        // Another site's page may ask too, in a pop-up or framed in a site page: it is named, and said not to
        // be the staff site, whose question it would otherwise read as.
        QuestionCase { "another_site_in_a_pop_up",
                       password("other.example", 443, false, "https://other.example/login", "about:blank"), Action::Ask,
                       "other.example asks you to sign in. It is not the staff site: do not give it your staff "
                       "password.",
                       true, "" },
        QuestionCase { "another_sites_frame_in_a_site_page",
                       password("other.example", 443, false, site_page, site_page), Action::Ask,
                       "other.example asks you to sign in. It is not the staff site: do not give it your staff "
                       "password.",
                       true, "" },
        QuestionCase { "the_sites_host_on_another_port", password("staff.example", 8443, false, site_page, site_page),
                       Action::Ask,
                       "staff.example asks you to sign in. It is not the staff site: do not give it your staff "
                       "password.",
                       true, "" },
        // A page's own request while nothing is loading leaves the loader's words alone.
        QuestionCase { "loader_page_not_loading",
                       password("staff.example", 443, false, loader_page, loader_page, false), Action::Ask,
                       "staff.example asks you to sign in.", true, "" },
        QuestionCase {
            "not_accepted", retried(password("staff.example", 443, false, "https://staff.example/", loader_page)),
            Action::Ask, "The user name or the password was not accepted.\nstaff.example asks you to sign in.", true,
            signing_in_script },
        QuestionCase { "nowhere_to_keep_it", not_keepable(password("staff.example", 443, false, site_page, site_page)),
                       Action::Ask, "staff.example asks you to sign in.", false, "" }),
    fake::CaseName {});

// Two checks have to pass before a certificate is asked for: the server's host and port are a
// site's, and the page is of a site's origin. another_host fails the first with a site page;
// for_a_page_of_another_origin passes the first with staff.example on 443 and fails the second.
// Hosts are compared whole, so sub.staff.example does not count as staff.example. A PIN request
// goes through the same checks.
INSTANTIATE_TEST_SUITE_P(
    Certificate, SignInQuestionWords,
    testing::Values(
        QuestionCase { "site_at_start", certificate("staff.example", 443, "https://staff.example/", loader_page),
                       Action::Ask,
                       "staff.example asks for a certificate that proves who you are. Choose one of this computer's "
                       "certificates or a certificate file.",
                       false, signing_in_script },
        QuestionCase { "alternate_site", certificate("staff-backup.example", 443, "https://staff-backup.example/"),
                       Action::Ask,
                       "staff-backup.example asks for a certificate that proves who you are. Choose one of this "
                       "computer's certificates or a certificate file.",
                       false, "" },
        QuestionCase { "pin_of_the_token",
                       certificate("staff.example", 443, site_page, site_page, Kind::CertificatePin), Action::Ask,
                       "The certificate for staff.example is on a token that asks for its PIN.", false, "" },
        // Any other server, and a site's server for a page of another origin, gets no certificate and no
        // question.
        QuestionCase { "another_host", certificate("other.example", 443, site_page), Action::GoWithout, nullptr, false,
                       "" },
        QuestionCase { "site_host_on_another_port", certificate("staff.example", 8443, site_page), Action::GoWithout,
                       nullptr, false, "" },
        QuestionCase { "sub_domain_of_a_site", certificate("sub.staff.example", 443, site_page), Action::GoWithout,
                       nullptr, false, "" },
        QuestionCase { "for_a_page_of_another_origin",
                       certificate("staff.example", 443, "https://other.example/", "https://other.example/"),
                       Action::GoWithout, nullptr, false, "" },
        QuestionCase {
            "pin_for_a_page_of_another_origin",
            certificate("staff.example", 443, "https://other.example/", "https://other.example/", Kind::CertificatePin),
            Action::GoWithout, nullptr, false, "" }),
    fake::CaseName {});

// One question at a time in a window: while another is on screen or waits, a site's or the proxy server's
// waits its turn, and any other server's request is cancelled without one, so that a page framing many
// sign-ins of another server raises a single question.
INSTANTIATE_TEST_SUITE_P(
    WhileAnotherIsAsked, SignInQuestionWords,
    testing::Values(
        QuestionCase { "site_waits",
                       while_another_is_asked(password("staff.example", 443, false, site_page, site_page)),
                       Action::Wait, nullptr, false, "" },
        QuestionCase { "alternate_site_waits",
                       while_another_is_asked(password("staff-backup.example", 443, false, site_page, site_page)),
                       Action::Wait, nullptr, false, "" },
        QuestionCase { "proxy_waits", while_another_is_asked(password("proxy.corp", 3128, true, site_page, site_page)),
                       Action::Wait, nullptr, false, "" },
        QuestionCase { "site_certificate_waits", while_another_is_asked(certificate("staff.example", 443, site_page)),
                       Action::Wait, nullptr, false, "" },
        QuestionCase { "another_sites_frame_is_cancelled",
                       while_another_is_asked(password("other.example", 443, false, site_page, site_page)),
                       Action::Cancel, nullptr, false, "" },
        QuestionCase { "the_sites_host_on_another_port_is_cancelled",
                       while_another_is_asked(password("staff.example", 8443, false, site_page, site_page)),
                       Action::Cancel, nullptr, false, "" },
        // A certificate is never asked for by another server: it goes on without one, as when nothing else is
        // asked.
        QuestionCase { "another_hosts_certificate_goes_without",
                       while_another_is_asked(certificate("other.example", 443, site_page)), Action::GoWithout, nullptr,
                       false, "" }),
    fake::CaseName {});

// The order of calls matters here: the answer fills the choices, and the questions after it read
// them.
TEST(SignInCertificate, IsChosenOnceForItsServerAndAskedAgainWhenNotAccepted)
{
    CertificateChoices choices;
    auto request = certificate("staff.example", 443, site_page);
    // No question comes first: the answer alone is enough to have the file remembered for the
    // request's server.
    auto answer = answer_sign_in(choices, request, { .answered = true, .certificate = "/home/a/staff.p12" });
    EXPECT_FALSE(answer.notice);

    // The same request now needs no user: the remembered file comes back with the action.
    auto again = ask_sign_in(sites, choices, request);
    EXPECT_EQ(again.action, Action::AnswerRemembered);
    EXPECT_EQ(again.certificate, "/home/a/staff.p12");
    // The choice belongs to staff.example, so the other site still asks. The page here is on
    // staff.example while the server is the alternate one, which shows that page and server may
    // belong to different sites.
    EXPECT_EQ(ask_sign_in(sites, choices, certificate("staff-backup.example", 443, site_page)).action, Action::Ask);
    // A retry means that the server did not accept what it got, so the remembered file must not be
    // handed over again without asking.
    EXPECT_EQ(ask_sign_in(sites, choices, retried(request)).action, Action::Ask);
}

// Through a proxy server, a server's refusal of a connection without a certificate comes as a bare alert
// that breaks the secure connection off.
TEST(SignInCertificate, WithheldFromAHostExplainsASecureConnectionThatBrokeOffThere)
{
    // Starts empty and is changed only by note_certificate_answer. The same failure is looked at
    // before, during and after a withheld certificate.
    WithheldCertificates withheld;
    auto request = certificate("staff.example", 443, site_page);
    const platform::LoadFailure broke_off { .address = "https://staff.example/rota",
                                            .shown_address = site_page,
                                            .cause = platform::LoadFailureCause::SecureConnectionFailed };
    // The starting point: with nothing noted, the cause passes through unchanged. Without this
    // check, a function that turned every broken connection into CertificateRequired would go
    // unnoticed.
    EXPECT_EQ(with_certificate_withheld(withheld, broke_off).cause, platform::LoadFailureCause::SecureConnectionFailed);

    // False notes that the request went without a certificate, so the same failure at that host
    // now reads as CertificateRequired.
    note_certificate_answer(withheld, request, false);
    EXPECT_EQ(with_certificate_withheld(withheld, broke_off).cause, platform::LoadFailureCause::CertificateRequired);
    // Only the address changes; the shown address is still on staff.example. The cause stays as it
    // was, so the match is made on the address that failed, not on the page on screen.
    auto elsewhere = broke_off;
    elsewhere.address = "https://staff-backup.example/";
    EXPECT_EQ(with_certificate_withheld(withheld, elsewhere).cause, platform::LoadFailureCause::SecureConnectionFailed);
    auto refused = broke_off;
    // The host matches again, but a refused connection never got as far as a certificate, so its
    // cause has to survive.
    refused.cause = platform::LoadFailureCause::ConnectionRefused;
    EXPECT_EQ(with_certificate_withheld(withheld, refused).cause, platform::LoadFailureCause::ConnectionRefused);

    // True notes that a certificate was given, which lifts the earlier note: a connection that
    // breaks off now has some other reason.
    note_certificate_answer(withheld, request, true);
    EXPECT_EQ(with_certificate_withheld(withheld, broke_off).cause, platform::LoadFailureCause::SecureConnectionFailed);
}

// What the window does after its question: a cancelled sign-in the page waited on is told at once.
struct OutcomeCase {
    const char* name;
    SignInRequest request;
    SignInOutcome outcome;
    // Null when no notice is expected.
    const char* notice;
    // Compared for every case, so an empty string demands that the page is told nothing.
    const char* page_script;

    friend void PrintTo(const OutcomeCase& c, std::ostream* os)
    {
        *os << "kind " << static_cast<int>(c.request.kind) << (c.request.for_proxy ? " (proxy)" : "") << ", page "
            << c.request.page_address << ", shown " << c.request.shown_address
            << (c.outcome.answered ? ", answered" : ", cancelled");
    }
};

class SignInOutcomeAnswer : public testing::TestWithParam<OutcomeCase> { };

// A notice has to offer a retry that leads to the page the request was for, not to the one still
// shown. No outcome in the table may ask for another load.
TEST_P(SignInOutcomeAnswer, TellsASignInCancelledWhileThePageWaitedOnIt)
{
    const auto& c = GetParam();
    CertificateChoices choices;
    auto answer = answer_sign_in(choices, c.request, c.outcome);
    if (c.notice) {
        ASSERT_TRUE(answer.notice);
        EXPECT_EQ(answer.notice->message, c.notice);
        EXPECT_EQ(answer.notice->retry_label, "Try again");
        EXPECT_EQ(answer.notice->retry_address, c.request.page_address);
    } else {
        // The message after the check is evaluated only when the check fails, that is, when there
        // is a notice to read it from.
        EXPECT_FALSE(answer.notice) << answer.notice->message;
    }
    EXPECT_EQ(answer.page_script, c.page_script);
    EXPECT_FALSE(answer.load_again);
}

// The certificate can stay empty in both: the only certificate case in the table is a cancelled
// one.
constexpr SignInOutcome cancelled { .answered = false, .certificate = {} };
constexpr SignInOutcome answered { .answered = true, .certificate = {} };

// What is on screen decides the form of the reply. On the loader page a cancelled password gives a
// stopped event whose detail tells the site from the proxy, and an answered one goes back to the
// load-failed event, now with unreachable. On a site page a cancelled password gives a notice and
// no script. proxy_cancelled_on_a_link names staff.example, the host of the page wanted, and not
// proxy.corp, which asked.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignInOutcomeAnswer,
    testing::Values(
        OutcomeCase { "site_cancelled_on_the_loader",
                      password("staff.example", 443, false, "https://staff.example/", loader_page), cancelled, nullptr,
                      "window.dispatchEvent(new CustomEvent(\"kavetta-load-stopped\", { detail: "
                      "\"sign-in-cancelled\" }));" },
        OutcomeCase { "proxy_cancelled_on_the_loader",
                      password("proxy.corp", 3128, true, "https://staff.example/", loader_page), cancelled, nullptr,
                      "window.dispatchEvent(new CustomEvent(\"kavetta-load-stopped\", { detail: "
                      "\"proxy-sign-in-cancelled\" }));" },
        OutcomeCase { "answered_on_the_loader",
                      password("staff.example", 443, false, "https://staff.example/", loader_page), answered, nullptr,
                      "window.dispatchEvent(new CustomEvent(\"kavetta-load-failed\", { detail: \"unreachable\" }));" },
        OutcomeCase { "site_cancelled_on_a_link",
                      password("staff.example", 443, false, "https://staff.example/payslips", site_page), cancelled,
                      "staff.example cannot be opened without signing in.", "" },
        OutcomeCase { "proxy_cancelled_on_a_link",
                      password("proxy.corp", 3128, true, "https://staff.example/payslips", site_page), cancelled,
                      "staff.example cannot be reached without signing in to the proxy server.", "" },
        OutcomeCase { "answered_on_a_link",
                      password("staff.example", 443, false, "https://staff.example/payslips", site_page), answered,
                      nullptr, "" },
        // A page's own request, with no load of the top frame waiting on it, leaves the page as it is.
        OutcomeCase { "cancelled_while_nothing_loads",
                      password("staff.example", 443, false, site_page, site_page, false), cancelled, nullptr, "" },
        // A certificate not given ends in the server's own answer, which the failed load tells.
        OutcomeCase { "certificate_cancelled", certificate("staff.example", 443, "https://staff.example/", loader_page),
                      cancelled, nullptr, "" }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::policy
