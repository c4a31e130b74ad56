/*
 * Checks the words and choices shown to a user while pages load, loads fail and downloads run, by
 * calling the deciding functions with plain values; no window is opened and nothing is fetched.
 * Each subject has a struct for one row of input and expected answer, a parameterised test that
 * makes one call and compares the answer, and tables of rows. Load failures have three such sets,
 * because a silent second try and a sent form change the answer; downloads running and ended go
 * through the same function. The last test instead reads the loader's own files from the source
 * tree, so that page, script and code agree on reasons and event names. No state is shared between
 * tests.
 */
#include "policy/feedback.h"

#include "fake/case_name.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace kavetta::policy {
namespace {

using namespace std::chrono_literals;
using platform::CertificateProblem;
using platform::LoadFailureCause;

// The page on view decides how a failure is told: over this page the rows expect a script that
// hands it a reason, over a site page or an empty window they expect a notice.
constexpr std::string_view loader_page = "app://localhost/index.html";
// Has the same host as next_page, so a message naming staff.example cannot show which of the two
// addresses the host came from; the another_host row tells them apart.
constexpr std::string_view site_page = "https://staff.example/rota";

// Which failure of a top-frame load gives which words, over which page.
struct FailureCase {
    const char* name;
    // Together with through_proxy this picks the words: the same cause can blame the site or the
    // proxy server.
    LoadFailureCause cause;
    // Counts only in rows whose cause is Certificate; the others pass no_problem.
    CertificateProblem certificate;
    // The page on view when the load fails, which is not the one that failed. Empty for a window
    // that has shown no page yet.
    std::string_view shown;
    // The address that failed. The notice names its host, and Try again must lead back to exactly
    // this address, path and query included.
    const char* address;
    // The notice's message, or nullptr for none.
    const char* notice;
    // The reason the loader page is told, or nullptr for none.
    const char* loader_reason;
    // Whether the desktop's proxy settings send the address through a proxy server.
    bool through_proxy = false;

    // GoogleTest finds this function through the type of its argument and prints a failing row
    // with it; without it the row would appear as raw bytes. The enums are cast so that they print
    // as numbers.
    friend void PrintTo(const FailureCase& c, std::ostream* os)
    {
        *os << "cause " << static_cast<int>(c.cause) << ", certificate " << static_cast<int>(c.certificate)
            << ", shown " << c.shown << ", address " << c.address << (c.through_proxy ? ", through a proxy" : "");
    }
};

// Holds no state. It lets four tables run through one body, so that a row checks the notice, the
// script and the second try together.
class FeedbackLoadFailure : public testing::TestWithParam<FailureCase> { };

// A row expects a notice, a reason for the loader page, or neither of them. What a row leaves null
// is checked to be absent, so an answer that used both ways at once would fail.
TEST_P(FeedbackLoadFailure, TellsTheFailuresAUserCanActOnInTheWordsOfTheirCause)
{
    const auto& c = GetParam();
    // With repeatable and second_try false and the form left out, these rows stay clear of the
    // silent second try and of sent forms, which have their own tests below.
    auto answer = answer_load_failure({ .address = c.address,
                                        .shown_address = std::string(c.shown),
                                        .cause = c.cause,
                                        .certificate = c.certificate,
                                        .repeatable = false,
                                        .second_try = false,
                                        .through_proxy = c.through_proxy });
    if (c.notice) {
        // An ASSERT, because the lines after it dereference the notice and must not run when there
        // is none.
        ASSERT_TRUE(answer.notice);
        EXPECT_EQ(answer.notice->message, c.notice);
        EXPECT_EQ(answer.notice->retry_label, "Try again");
        EXPECT_EQ(answer.notice->close_label, "Close");
        // Try again repeats the navigation that failed, not a reload of the page that stayed.
        EXPECT_EQ(answer.notice->retry_address, c.address);
    } else {
        // The message is streamed only when the expectation fails, which is when a notice exists,
        // so dereferencing it here is well defined.
        EXPECT_FALSE(answer.notice) << answer.notice->message;
    }
    if (c.loader_reason) {
        // The whole script is compared, so the event's name, the quotes and the spacing all count.
        // For the reason "expired" the expected text ends in detail: "expired" }));
        EXPECT_EQ(answer.page_script,
                  std::string("window.dispatchEvent(new CustomEvent(\"kavetta-load-failed\", { detail: \"")
                      + c.loader_reason + "\" }));");
    } else {
        // Over a page other than the loader's no script may run: the site's page must not be
        // handed the loader's event.
        EXPECT_EQ(answer.page_script, "");
    }
    // Holds for all rows of these tables, since none is repeatable and none has the cause
    // Interrupted.
    EXPECT_FALSE(answer.load_again) << *answer.load_again;
}

// Fills the certificate field where the cause is something else. The "unchecked" row uses the same
// value in earnest, so words about an unchecked certificate in any other row would mean that the
// cause was not looked at first.
constexpr auto no_problem = CertificateProblem::Other;
// Has a path and a query so that the rows prove what is cut off and what is kept: the message says
// staff.example, while the notice's retry_address must still be the whole address with ?week=12.
constexpr const char* next_page = "https://staff.example/next?week=12";

INSTANTIATE_TEST_SUITE_P(
    SitePage, FeedbackLoadFailure,
    testing::Values(
        FailureCase { "no_network", LoadFailureCause::NoNetwork, no_problem, site_page, next_page,
                      "staff.example cannot be reached.", nullptr },
        FailureCase { "name_not_found", LoadFailureCause::NameNotFound, no_problem, site_page, next_page,
                      "staff.example cannot be found: no name server of this network knows its name.", nullptr },
        FailureCase { "proxy_failed", LoadFailureCause::ProxyFailed, no_problem, site_page, next_page,
                      "staff.example cannot be reached: the proxy server of this network refused or "
                      "failed to connect to it.",
                      nullptr },
        FailureCase { "proxy_sign_in_refused", LoadFailureCause::ProxySignInRefused, no_problem, site_page, next_page,
                      "staff.example cannot be reached: the proxy server of this network did not accept "
                      "the sign-in.",
                      nullptr },
        FailureCase { "certificate_required", LoadFailureCause::CertificateRequired, no_problem, site_page, next_page,
                      "staff.example asks for a certificate that this computer does not have.", nullptr },
        // Through a proxy server the window connects to nothing else: what refused it, or whose name was
        // not found, is the proxy server; what the proxy server passes on is the site's own answer.
        FailureCase { "refused_through_a_proxy", LoadFailureCause::ConnectionRefused, no_problem, site_page, next_page,
                      "staff.example cannot be reached: the proxy server of this network refused or failed to connect "
                      "to it.",
                      nullptr, true },
        FailureCase { "proxy_name_not_found", LoadFailureCause::NameNotFound, no_problem, site_page, next_page,
                      "staff.example cannot be reached: the proxy server of this network refused or failed to connect "
                      "to it.",
                      nullptr, true },
        FailureCase { "timed_out_through_a_proxy", LoadFailureCause::TimedOut, no_problem, site_page, next_page,
                      "staff.example took too long to answer.", nullptr, true },
        FailureCase { "refused", LoadFailureCause::ConnectionRefused, no_problem, site_page, next_page,
                      "staff.example cannot be reached.", nullptr },
        FailureCase { "reset", LoadFailureCause::ConnectionLost, no_problem, site_page, next_page,
                      "staff.example cannot be reached.", nullptr },
        FailureCase { "secure_connection_broke_off", LoadFailureCause::SecureConnectionFailed, no_problem, site_page,
                      next_page, "staff.example cannot be reached.", nullptr },
        FailureCase { "timed_out", LoadFailureCause::TimedOut, no_problem, site_page, next_page,
                      "staff.example took too long to answer.", nullptr },
        // The host named is the one that failed, which a pop-up may have been sent to.
        FailureCase { "another_host", LoadFailureCause::ConnectionRefused, no_problem, site_page,
                      "https://other.example:8443/", "other.example cannot be reached.", nullptr },
        // A pop-up whose first page fails shows nothing else, so it gets the notice too.
        FailureCase { "nothing_shown_yet", LoadFailureCause::TimedOut, no_problem, "", next_page,
                      "staff.example took too long to answer.", nullptr }),
    fake::CaseName {});

// The rows differ only in the certificate's problem, and each message is the same opening with its
// own clause after it. The loader page is told less: there an unknown authority, a revoked
// certificate and one not yet valid all become "untrusted", and only an expired one and a wrong
// name keep a reason of their own.
INSTANTIATE_TEST_SUITE_P(
    Certificate, FeedbackLoadFailure,
    testing::Values(
        FailureCase { "unknown_authority", LoadFailureCause::Certificate, CertificateProblem::UnknownAuthority,
                      site_page, next_page,
                      "staff.example cannot be opened: its certificate is not trusted: no authority this computer "
                      "trusts vouches for it.",
                      nullptr },
        FailureCase { "expired", LoadFailureCause::Certificate, CertificateProblem::Expired, site_page, next_page,
                      "staff.example cannot be opened: its certificate is not trusted: it has expired.", nullptr },
        FailureCase { "not_yet_valid", LoadFailureCause::Certificate, CertificateProblem::NotYetValid, site_page,
                      next_page,
                      "staff.example cannot be opened: its certificate is not trusted: it is not valid yet (is this "
                      "computer's clock right?).",
                      nullptr },
        FailureCase { "wrong_name", LoadFailureCause::Certificate, CertificateProblem::WrongName, site_page, next_page,
                      "staff.example cannot be opened: its certificate is not trusted: it was issued for another "
                      "name.",
                      nullptr },
        FailureCase { "revoked", LoadFailureCause::Certificate, CertificateProblem::Revoked, site_page, next_page,
                      "staff.example cannot be opened: its certificate is not trusted: it has been revoked.", nullptr },
        FailureCase { "insecure", LoadFailureCause::Certificate, CertificateProblem::Insecure, site_page, next_page,
                      "staff.example cannot be opened: its certificate is not trusted: it is made in a way too weak "
                      "to trust.",
                      nullptr },
        FailureCase { "unchecked", LoadFailureCause::Certificate, CertificateProblem::Other, site_page, next_page,
                      "staff.example cannot be opened: its certificate is not trusted: it could not be checked.",
                      nullptr }),
    fake::CaseName {});

// The loader page tells the reason itself, in its own words; it only learns which.
INSTANTIATE_TEST_SUITE_P(
    LoaderPage, FeedbackLoadFailure,
    testing::Values(FailureCase { "unreachable", LoadFailureCause::ConnectionRefused, no_problem, loader_page,
                                  "https://staff.example/", nullptr, "unreachable" },
                    FailureCase { "timed_out", LoadFailureCause::TimedOut, no_problem, loader_page,
                                  "https://staff.example/", nullptr, "unreachable" },
                    FailureCase { "untrusted", LoadFailureCause::Certificate, CertificateProblem::UnknownAuthority,
                                  loader_page, "https://staff.example/", nullptr, "untrusted" },
                    FailureCase { "revoked_is_untrusted", LoadFailureCause::Certificate, CertificateProblem::Revoked,
                                  loader_page, "https://staff.example/", nullptr, "untrusted" },
                    FailureCase { "not_yet_valid_is_untrusted", LoadFailureCause::Certificate,
                                  CertificateProblem::NotYetValid, loader_page, "https://staff.example/", nullptr,
                                  "untrusted" },
                    FailureCase { "expired", LoadFailureCause::Certificate, CertificateProblem::Expired, loader_page,
                                  "https://staff.example/", nullptr, "expired" },
                    FailureCase { "wrong_name", LoadFailureCause::Certificate, CertificateProblem::WrongName,
                                  loader_page, "https://staff.example/", nullptr, "wrong-name" },
                    FailureCase { "name_not_found", LoadFailureCause::NameNotFound, no_problem, loader_page,
                                  "https://staff.example/", nullptr, "name-not-found" },
                    // Without a name server to ask, as when the computer is offline, nothing says the name is
                    // unknown.
                    FailureCase { "no_network", LoadFailureCause::NoNetwork, no_problem, loader_page,
                                  "https://staff.example/", nullptr, "unreachable" },
                    FailureCase { "proxy_failed", LoadFailureCause::ProxyFailed, no_problem, loader_page,
                                  "https://staff.example/", nullptr, "proxy-failed" },
                    FailureCase { "proxy_sign_in_refused", LoadFailureCause::ProxySignInRefused, no_problem,
                                  loader_page, "https://staff.example/", nullptr, "proxy-sign-in-refused" },
                    FailureCase { "certificate_required", LoadFailureCause::CertificateRequired, no_problem,
                                  loader_page, "https://staff.example/", nullptr, "certificate-required" },
                    FailureCase { "refused_through_a_proxy", LoadFailureCause::ConnectionRefused, no_problem,
                                  loader_page, "https://staff.example/", nullptr, "proxy-failed", true },
                    // The loader's retry fragment is the loader page all the same.
                    FailureCase { "loader_with_retry", LoadFailureCause::Certificate, CertificateProblem::Expired,
                                  "app://localhost/index.html#retry", "https://staff.example/", nullptr, "expired" }),
    fake::CaseName {});

// What is no failure of the site's: another load took over, or the view turned the load into something
// else (a download, a refused response); and a failure without a host to name.
INSTANTIATE_TEST_SUITE_P(
    NoWord, FeedbackLoadFailure,
    testing::Values(
        FailureCase { "cancelled", LoadFailureCause::Cancelled, no_problem, site_page, next_page, nullptr, nullptr },
        FailureCase { "became_a_download", LoadFailureCause::PolicyChange, no_problem, site_page, next_page, nullptr,
                      nullptr },
        FailureCase { "other", LoadFailureCause::Other, no_problem, site_page, next_page, nullptr, nullptr },
        FailureCase { "cancelled_on_the_loader", LoadFailureCause::Cancelled, no_problem, loader_page,
                      "https://staff.example/", nullptr, nullptr },
        FailureCase { "download_from_the_loader", LoadFailureCause::PolicyChange, no_problem, loader_page,
                      "https://staff.example/", nullptr, nullptr },
        FailureCase { "no_host", LoadFailureCause::ConnectionRefused, no_problem, site_page, "about:blank", nullptr,
                      nullptr },
        FailureCase { "unparsable_address", LoadFailureCause::ConnectionRefused, no_problem, site_page, "not a url",
                      nullptr, nullptr }),
    fake::CaseName {});

// A load the network gave up without a reason is tried once more at once, so that the second try meets
// the reason; only a load that asked for its address alone is sent again unasked.
struct InterruptedCase {
    const char* name;
    // Decides only how the failure is told once it is told; the first try is repeated over the
    // loader page and a site page alike.
    std::string_view shown;
    // False when loading the address alone would not repeat what the load did, as after sending a
    // form. The failure is then told at the first try.
    bool repeatable;
    // True when the load that failed was itself the repeat. This is what stops a network that
    // keeps giving up from causing one load after another.
    bool second_try;
    // True in just the rows that are repeatable and not yet a second try. Those rows expect
    // neither notice nor script, since nothing is told while another try is under way.
    bool loads_again;
    // The notice's message, or nullptr for none.
    const char* notice;
    // The reason the loader page is told, or nullptr for none.
    const char* loader_reason;

    // Address and cause are the same in all rows, so only the fields that vary are printed.
    friend void PrintTo(const InterruptedCase& c, std::ostream* os)
    {
        *os << "shown " << c.shown << ", repeatable " << c.repeatable << ", second try " << c.second_try;
    }
};

// Kept apart from FeedbackLoadFailure because its rows vary repeatable and second_try, which that
// test holds at false.
class FeedbackInterruptedLoad : public testing::TestWithParam<InterruptedCase> { };

// Follows one load through both of its calls. The first, with second_try false, answers with
// load_again set to next_page and says nothing; the second, with second_try true, leaves
// load_again empty and gives "staff.example cannot be reached." or, on the loader page, the reason
// "unreachable".
TEST_P(FeedbackInterruptedLoad, IsTriedOnceMoreAndThenToldAsTheSiteNotAnswering)
{
    const auto& c = GetParam();
    // The proxy and form fields are left out and keep their defaults, so the words expected here
    // are those of a direct connection without a form.
    auto answer = answer_load_failure({ .address = next_page,
                                        .shown_address = std::string(c.shown),
                                        .cause = LoadFailureCause::Interrupted,
                                        .certificate = no_problem,
                                        .repeatable = c.repeatable,
                                        .second_try = c.second_try });
    // Compares optionals, so a repeat that is not wanted, a repeat that does not come and a repeat
    // of another address all fail.
    EXPECT_EQ(answer.load_again, c.loads_again ? std::optional<std::string>(next_page) : std::nullopt);
    if (c.notice) {
        // Stops the test before the message is read from a notice that is not there.
        ASSERT_TRUE(answer.notice);
        EXPECT_EQ(answer.notice->message, c.notice);
    } else {
        EXPECT_FALSE(answer.notice) << answer.notice->message;
    }
    // Looks only for the reason inside the script; its full text is already compared in
    // FeedbackLoadFailure.
    if (c.loader_reason)
        EXPECT_NE(answer.page_script.find(std::string("detail: \"") + c.loader_reason + "\""), std::string::npos)
            << answer.page_script;
    else
        EXPECT_EQ(answer.page_script, "");
}

// The a_form_sent row is a first try, yet it gets the words of a failed second one, because
// repeatable is false and there is no further try to wait for.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeedbackInterruptedLoad,
    testing::Values(
        InterruptedCase { "first_try", site_page, true, false, true, nullptr, nullptr },
        InterruptedCase { "first_try_from_the_loader", loader_page, true, false, true, nullptr, nullptr },
        InterruptedCase { "second_try", site_page, true, true, false, "staff.example cannot be reached.", nullptr },
        InterruptedCase { "second_try_from_the_loader", loader_page, true, true, false, nullptr, "unreachable" },
        InterruptedCase { "a_form_sent", site_page, false, false, false, "staff.example cannot be reached.", nullptr }),
    fake::CaseName {});

// A failed load that sent a form: the notice says so, and its Try again never loads the address alone,
// which would bring back an empty form.
struct FormFailureCase {
    const char* name;
    // The notice keeps this cause's usual words and adds that the form was not sent.
    LoadFailureCause cause;
    std::string_view shown;
    // Decides whether the form can be sent again: the rows with a notice offer it for FromPage and
    // not for Other.
    platform::SentForm form;
    // The notice's message, or nullptr for none.
    const char* notice;
    // Whether the notice offers Try again, which then has the page send the form again after asking.
    bool resends;

    friend void PrintTo(const FormFailureCase& c, std::ostream* os)
    {
        *os << "cause " << static_cast<int>(c.cause) << ", shown " << c.shown << ", form " << static_cast<int>(c.form);
    }
};

// Separate from the other failures because a notice about a form is checked for its resend
// question, which the other tables do not have.
class FeedbackFormFailure : public testing::TestWithParam<FormFailureCase> { };

// There are three outcomes, checked in turn: no notice at all, a notice that can only be closed,
// and a notice whose Try again asks before the form is sent. The early returns keep each row to
// the expectations of its own outcome.
TEST_P(FeedbackFormFailure, SaysTheFormWasNotSentAndSendsItAgainOnlyFromThePageAfterAsking)
{
    const auto& c = GetParam();
    // The load is marked as not repeatable in all rows, as one that sent a form is more than a
    // request for its address.
    auto answer = answer_load_failure({ .address = "https://staff.example/admin/save",
                                        .shown_address = std::string(c.shown),
                                        .cause = c.cause,
                                        .certificate = no_problem,
                                        .repeatable = false,
                                        .second_try = false,
                                        .through_proxy = false,
                                        .form = c.form });
    // Stands before the early returns so that it is checked for each row, the interrupted one
    // included. A silent repeat would load the address alone, without what was typed.
    EXPECT_FALSE(answer.load_again);
    if (!c.notice) {
        EXPECT_FALSE(answer.notice) << answer.notice->message;
        return;
    }
    // The notice is dereferenced from here to the end, so the test has to stop here when there is
    // none.
    ASSERT_TRUE(answer.notice);
    EXPECT_EQ(answer.notice->message, c.notice);
    EXPECT_EQ(answer.notice->close_label, "Close");
    // A notice without Try again has both an empty label and no resend. Checking only one would
    // let through a button that does nothing or a question that nobody can reach.
    if (!c.resends) {
        EXPECT_EQ(answer.notice->retry_label, "");
        EXPECT_FALSE(answer.notice->resend);
        return;
    }
    EXPECT_EQ(answer.notice->retry_label, "Try again");
    // Also an ASSERT for the sake of the lines below, which read the question and its labels
    // through this second optional.
    ASSERT_TRUE(answer.notice->resend);
    EXPECT_EQ(answer.notice->resend->question, "Send the form again?");
    EXPECT_EQ(answer.notice->resend->send_label, "Send Again");
    EXPECT_EQ(answer.notice->resend->cancel_label, "Cancel");
    // The words for a resend that does not succeed are part of the first answer, along with the
    // question, so they are ready before anyone has chosen to send the form again.
    EXPECT_EQ(answer.notice->resend->cannot_resend,
              "The form could not be sent again: the page no longer holds it. What was typed is still on the page.");
}

// Each message is that of the same failure without a form, followed by "The form was not sent." A
// cancelled load stays silent here too, form or not. The history row has the cause of the first
// row and differs only in its form, which alone takes Try again away.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeedbackFormFailure,
    testing::Values(
        FormFailureCase { "site_unreachable", LoadFailureCause::ConnectionRefused, site_page,
                          platform::SentForm::FromPage, "staff.example cannot be reached. The form was not sent.",
                          true },
        FormFailureCase { "connection_lost", LoadFailureCause::ConnectionLost, site_page, platform::SentForm::FromPage,
                          "staff.example cannot be reached. The form was not sent.", true },
        FormFailureCase { "took_too_long", LoadFailureCause::TimedOut, site_page, platform::SentForm::FromPage,
                          "staff.example took too long to answer. The form was not sent.", true },
        // An interruption is not tried again unasked when the load sent a form.
        FormFailureCase { "interrupted", LoadFailureCause::Interrupted, site_page, platform::SentForm::FromPage,
                          "staff.example cannot be reached. The form was not sent.", true },
        // A form sent again by a move through the history is held by no page shown.
        FormFailureCase { "sent_by_the_history", LoadFailureCause::ConnectionRefused, site_page,
                          platform::SentForm::Other, "staff.example cannot be reached. The form was not sent.", false },
        FormFailureCase { "cancelled", LoadFailureCause::Cancelled, site_page, platform::SentForm::FromPage, nullptr,
                          false }),
    fake::CaseName {});

// Whether a load's progress is shown, by the address being loaded and the page on view. Both are
// plain strings handed on in this order, so swapping them would compile and only turn the rows'
// meaning around.
struct ProgressCase {
    const char* name;
    // May be empty or about:blank, neither of which shows progress.
    const char* address;
    // Empty or about:blank for a window without a real page, as a pop-up has at first; unlike in
    // the address, this does not keep progress from being shown.
    const char* shown;
    bool shows;

    // Prints the page on view first and the address second, the reverse of the fields' order, so
    // that a row reads as a move from one page to the next.
    friend void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.shown << " -> " << c.address; }
};

// One table covers both ends of a load, since the loader page at either end is enough to keep
// progress hidden.
class FeedbackLoadProgress : public testing::TestWithParam<ProgressCase> { };

// Progress is expected for an https address unless the page on view is the loader's. The loader
// page hides it both when it is the page being loaded and when it is the one being left.
TEST_P(FeedbackLoadProgress, ShowsTheProgressOfSlowLoadsOfPagesOtherThanTheApplicationsOwn)
{
    const auto& c = GetParam();
    auto delay = decide_load_progress(c.address, c.shown);
    // The answer is a delay or nothing, not a yes or no: a load that qualifies gets 300 ms, and
    // one that does not gets an empty optional rather than a delay of zero.
    if (c.shows)
        EXPECT_EQ(delay, std::optional(300ms));
    else
        EXPECT_EQ(delay, std::nullopt);
}

// The retry row shows that the loader page is recognised with a fragment after its address too,
// and the row before it that leaving the loader for the site counts as the loader's own business.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeedbackLoadProgress,
    testing::Values(ProgressCase { "site_page_to_site_page", next_page, "https://staff.example/rota", true },
                    ProgressCase { "pop_up_first_page", "https://staff.example/popup", "", true },
                    ProgressCase { "another_https_page_in_a_pop_up", "https://other.example/", "about:blank", true },
                    ProgressCase { "the_loader_page_itself", "app://localhost/index.html", "", false },
                    ProgressCase { "the_loader_on_its_way_to_the_site", "https://staff.example/",
                                   "app://localhost/index.html", false },
                    ProgressCase { "a_site_page_sent_to_the_loader", "app://localhost/index.html#retry",
                                   "https://staff.example/rota", false },
                    ProgressCase { "an_empty_page", "about:blank", "https://staff.example/rota", false },
                    ProgressCase { "an_unparsable_address", "", "https://staff.example/rota", false }),
    fake::CaseName {});

// What is shown of a download at one moment. The answer depends on the progress passed in, so each
// row is a single call and no clock has to run.
struct DownloadCase {
    const char* name;
    // Filled by position in the rows: destination, time running, bytes received, bytes expected,
    // failed, and in some rows the address of the starting window's page and whether that window
    // has closed. Moving a member of DownloadProgress would therefore change what the rows say.
    platform::DownloadProgress progress;
    bool shown;
    // Set just in the rows that are not shown yet, as what remains of the first second: after 400
    // ms it is 1000 - 400 = 600 ms. A download that is shown expects none.
    std::optional<std::chrono::milliseconds> ask_again_after;
    const char* message;
    // Received divided by expected and at most 1.0. There is none when the size is unknown or
    // zero, when the download failed, or while it is hidden.
    std::optional<double> fraction;
    // Compared only when the download is shown; in the hidden rows this and the label are mere
    // fillers.
    platform::DownloadIndication::Action action;
    const char* action_label;

    // An unknown size is printed as a question mark, which keeps it apart from an announced size
    // of 0.
    friend void PrintTo(const DownloadCase& c, std::ostream* os)
    {
        *os << c.progress.destination << " after " << c.progress.running_for.count() << " ms, " << c.progress.received
            << " of " << (c.progress.expected ? std::to_string(*c.progress.expected) : std::string("?"))
            << (c.progress.failed ? ", failed" : "");
    }
};

// Covers downloads that are running or have failed; what an ended one explains and offers is left
// to FeedbackEndedDownload.
class FeedbackDownload : public testing::TestWithParam<DownloadCase> { };

// A running download appears once a second has passed, with Cancel; a failed one appears whatever
// its age, with Close.
TEST_P(FeedbackDownload, ShowsALongDownloadWithItsNameAndProgressAndAFailureAtOnce)
{
    const auto& c = GetParam();
    // Message and fraction are compared for hidden rows as well, so a download that is not shown
    // yet must leave both empty.
    auto indication = describe_download(c.progress);
    EXPECT_EQ(indication.shown, c.shown);
    EXPECT_EQ(indication.ask_again_after, c.ask_again_after);
    EXPECT_EQ(indication.message, c.message);
    // Compares the doubles exactly. That works because the values in the table are exact in
    // binary: 500000 / 2000000 is 0.25, and the capped value is 1.0. A row with a fraction such as
    // 0.1 would depend on rounding.
    EXPECT_EQ(indication.fraction, c.fraction);
    if (c.shown) {
        EXPECT_EQ(indication.action, c.action);
        EXPECT_EQ(indication.action_label, c.action_label);
    }
}

using Action = platform::DownloadIndication::Action;
// The folder must not appear in any message, while the space and the parentheses of the file name
// must come through unchanged, as "report (1).pdf".
constexpr const char* report = "/home/ada/Downloads/report (1).pdf";

// Sizes count in thousands with one decimal: 500000 bytes read as 500.0 kB and 2000000 as 2.0 MB,
// with a no-break space before the unit. With an announced size of 0 the "of" part goes away along
// with the fraction. The rows about a closed window take its host from the page's address;
// about:blank has none, so the sentence then speaks of "a window" only, and while the window is
// still open the sentence is left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeedbackDownload,
    testing::Values(
        DownloadCase {
            "just_started", { report, 0ms, 0, 2000000, false }, false, 1000ms, "", std::nullopt, Action::Cancel, "" },
        DownloadCase { "asks_again_when_the_second_is_up",
                       { report, 400ms, 1000, 2000000, false },
                       false,
                       600ms,
                       "",
                       std::nullopt,
                       Action::Cancel,
                       "" },
        DownloadCase { "shown_after_a_second",
                       { report, 1000ms, 500000, 2000000, false },
                       true,
                       std::nullopt,
                       "report (1).pdf — 500.0\u00a0kB of 2.0\u00a0MB",
                       0.25,
                       Action::Cancel,
                       "Cancel" },
        DownloadCase { "size_unknown",
                       { report, 5000ms, 1500000, std::nullopt, false },
                       true,
                       std::nullopt,
                       "report (1).pdf — 1.5\u00a0MB",
                       std::nullopt,
                       Action::Cancel,
                       "Cancel" },
        // A server that sends more than it announced never shows more than all of it.
        DownloadCase { "more_than_announced",
                       { report, 5000ms, 3000, 2000, false },
                       true,
                       std::nullopt,
                       "report (1).pdf — 3.0\u00a0kB of 2.0\u00a0kB",
                       1.0,
                       Action::Cancel,
                       "Cancel" },
        DownloadCase { "announced_empty",
                       { report, 5000ms, 0, 0, false },
                       true,
                       std::nullopt,
                       "report (1).pdf — 0 bytes",
                       std::nullopt,
                       Action::Cancel,
                       "Cancel" },
        // A failure is told however soon it comes.
        DownloadCase { "failed_at_once",
                       { report, 10ms, 0, std::nullopt, true },
                       true,
                       std::nullopt,
                       "report (1).pdf could not be downloaded.",
                       std::nullopt,
                       Action::Close,
                       "Close" },
        DownloadCase { "failed_later",
                       { report, 9000ms, 900, 2000, true },
                       true,
                       std::nullopt,
                       "report (1).pdf could not be downloaded.",
                       std::nullopt,
                       Action::Close,
                       "Close" },
        // Its file name is the server's: shown after its window has closed, the failure says whose page
        // that window showed.
        DownloadCase {
            "failed_after_its_window_of_another_origin_closed",
            { report, 9000ms, 900, 2000, true, "https://other.example/files", true },
            true,
            std::nullopt,
            "report (1).pdf could not be downloaded. It came from a window of other.example that has closed.",
            std::nullopt,
            Action::Close,
            "Close" },
        DownloadCase { "failed_after_its_empty_window_closed",
                       { report, 9000ms, 900, 2000, true, "about:blank", true },
                       true,
                       std::nullopt,
                       "report (1).pdf could not be downloaded. It came from a window that has closed.",
                       std::nullopt,
                       Action::Close,
                       "Close" },
        DownloadCase { "failed_in_its_own_open_window",
                       { report, 9000ms, 900, 2000, true, "https://other.example/files", false },
                       true,
                       std::nullopt,
                       "report (1).pdf could not be downloaded.",
                       std::nullopt,
                       Action::Close,
                       "Close" }),
    fake::CaseName {});

// What an ended download's row says and offers. The progress is that of report (1).pdf, 2 MB, of which
// `received` came.
struct EndedDownloadCase {
    const char* name;
    // Built by ended() below, so the rows name only what differs between them.
    platform::DownloadProgress progress;
    const char* message;
    // Why it failed, apart from the message. Empty when the download succeeded and when nothing
    // points to a reason.
    const char* detail;
    // The kinds in the order in which they must be offered; Open comes before ShowInFolder.
    std::vector<platform::DownloadIndication::Offer::Kind> offers;

    // Prints the inputs from which the detail and the offers are worked out, with a question mark
    // where the free space is not known.
    friend void PrintTo(const EndedDownloadCase& c, std::ostream* os)
    {
        *os << (c.progress.done ? "done" : "") << (c.progress.failed ? "failed" : "") << ", error "
            << static_cast<int>(c.progress.error) << ", status " << c.progress.status << ", type "
            << c.progress.mime_type << ", free "
            << (c.progress.free_space ? std::to_string(*c.progress.free_space) : std::string("?"));
    }
};

// Takes up downloads once they have ended, with checks for detail, offers and failure that
// FeedbackDownload does not make.
class FeedbackEndedDownload : public testing::TestWithParam<EndedDownloadCase> { };

// Success, a refusal by the server and a failed transfer share these checks, as all three leave a
// row that stays until it is closed.
TEST_P(FeedbackEndedDownload, StaysWithWhatCanBeDoneAndSaysWhyItFailed)
{
    const auto& c = GetParam();
    auto indication = describe_download(c.progress);
    // All rows ran for 300 ms, less than the second after which a running download appears, so
    // this also shows that a download that has ended does not wait.
    EXPECT_TRUE(indication.shown);
    EXPECT_EQ(indication.message, c.message);
    EXPECT_EQ(indication.detail, c.detail);
    // Reduces the offers to their kinds, since that is all a row lists. Their order is kept and
    // compared.
    std::vector<platform::DownloadIndication::Offer::Kind> offers;
    for (const auto& offer : indication.offers)
        offers.push_back(offer.kind);
    EXPECT_EQ(offers, c.offers);
    // Worked out from the input rather than listed in the table. A download that is done with
    // status 403 has failed set to false and must still count as a failure; status 200, or 0 where
    // there is none, adds nothing.
    EXPECT_EQ(indication.failure, c.progress.failed || c.progress.status >= 400);
    // The row's own button closes it.
    EXPECT_EQ(indication.action, Action::Close);
    EXPECT_EQ(indication.action_label, "Close");
}

// Makes the progress of a download that has ended either way: failed is the opposite of done, so
// exactly one of them holds. Unless told otherwise it received 1000000 of 2000000 bytes, even when
// done, so the success rows also show that a byte count short of the announced size does not turn
// a finished download into a failure. A done row has to pass some error too, and the rows pass
// Other.
platform::DownloadProgress ended(bool done, platform::DownloadError error, unsigned status,
                                 std::optional<std::uint64_t> free_space = std::nullopt,
                                 std::string mime_type = "application/pdf", std::uint64_t received = 1000000)
{
    // Filled by position. The empty braces and the false after !done stand for the starting
    // window's page and its having closed, so no sentence about a closed window is added.
    return { report, 300ms, received, 2000000, !done, {}, false, done, error, free_space, status, mime_type };
}

using Offered = platform::DownloadIndication::Offer::Kind;
using platform::DownloadError;
// The message of every row that did not succeed; the detail alone tells these rows apart.
constexpr const char* not_downloaded = "report (1).pdf could not be downloaded.";

// A failure to write counts as a full disk when the free space is less than the whole file,
// because the written part is gone by the time the space is measured. With 1000000 of 2000000
// bytes received and 1200000 free, the missing half alone would seem to fit, but only 200000 were
// free before the part was removed, so the disk was full. With 50000000 free, or the space
// unknown, the detail says only that the file could not be saved. The type application/x-desktop
// loses Open and keeps ShowInFolder.
INSTANTIATE_TEST_SUITE_P(Cases, FeedbackEndedDownload,
                         testing::Values(
                             // Shown however quickly it came, since it stays until closed.
                             EndedDownloadCase { "done",
                                                 ended(true, DownloadError::Other, 200),
                                                 "report (1).pdf has been downloaded.",
                                                 "",
                                                 { Offered::Open, Offered::ShowInFolder } },
                             EndedDownloadCase {
                                 "done_program_is_only_shown",
                                 ended(true, DownloadError::Other, 200, std::nullopt, "application/x-desktop"),
                                 "report (1).pdf has been downloaded.",
                                 "",
                                 { Offered::ShowInFolder } },
                             // The web view saves a refusal's answer as if it were the file.
                             EndedDownloadCase { "refused_by_the_server",
                                                 ended(true, DownloadError::Other, 403),
                                                 not_downloaded,
                                                 "The server refused it.",
                                                 { Offered::TryAgain } },
                             EndedDownloadCase { "server_error",
                                                 ended(true, DownloadError::Other, 500),
                                                 not_downloaded,
                                                 "The server refused it.",
                                                 { Offered::TryAgain } },
                             EndedDownloadCase { "connection_lost",
                                                 ended(false, DownloadError::Network, 200),
                                                 not_downloaded,
                                                 "The connection was lost.",
                                                 { Offered::TryAgain } },
                             EndedDownloadCase { "disk_full",
                                                 ended(false, DownloadError::Destination, 200, 4096),
                                                 not_downloaded,
                                                 "The disk is full.",
                                                 { Offered::TryAgain } },
                             // Less room left than the rest of the file needs.
                             EndedDownloadCase { "rest_does_not_fit",
                                                 ended(false, DownloadError::Destination, 200, 900000, "", 100000),
                                                 not_downloaded,
                                                 "The disk is full.",
                                                 { Offered::TryAgain } },
                             // The part written was removed before the space was asked for, which gives its room back.
                             EndedDownloadCase { "written_part_given_back",
                                                 ended(false, DownloadError::Destination, 200, 1200000, "", 1000000),
                                                 not_downloaded,
                                                 "The disk is full.",
                                                 { Offered::TryAgain } },
                             EndedDownloadCase { "not_saved_with_room_left",
                                                 ended(false, DownloadError::Destination, 200, 50000000),
                                                 not_downloaded,
                                                 "The file could not be saved.",
                                                 { Offered::TryAgain } },
                             EndedDownloadCase { "not_saved_room_unknown",
                                                 ended(false, DownloadError::Destination, 200),
                                                 not_downloaded,
                                                 "The file could not be saved.",
                                                 { Offered::TryAgain } },
                             // Nothing to go by: the failure alone is told.
                             EndedDownloadCase { "failed_for_no_known_reason",
                                                 ended(false, DownloadError::Other, 0),
                                                 not_downloaded,
                                                 "",
                                                 { Offered::TryAgain } }),
                         fake::CaseName {});

// How many download rows are seen at once, and when Clear is offered, by the rows and the ended ones.
struct DownloadAreaCase {
    const char* name;
    // All rows in the area, running and ended together.
    std::size_t rows;
    // Counted among the rows as well, so it must not exceed them.
    std::size_t ended;
    // The number of rows up to a limit of three: 1 gives 1, 3 gives 3 and 40 still gives 3.
    std::size_t rows_shown;
    // Depends on the ended rows alone. One is not enough, as it has its own Close, but two are; 24
    // running downloads offer no Clear.
    bool offers_clear;

    friend void PrintTo(const DownloadAreaCase& c, std::ostream* os)
    {
        *os << c.rows << " rows, " << c.ended << " ended";
    }
};

// Looks at counts only; what a single row says is left to the two download tests above.
class FeedbackDownloadArea : public testing::TestWithParam<DownloadAreaCase> { };

// The two answers are independent of each other: Clear can be offered without the area being over
// its limit, as with 3 rows of which 2 have ended.
TEST_P(FeedbackDownloadArea, ShowsAFewRowsAtOnceAndOffersToClearSeveralEndedOnes)
{
    const auto& c = GetParam();
    auto area = describe_download_area(c.rows, c.ended);
    EXPECT_EQ(area.rows_shown, c.rows_shown);
    EXPECT_EQ(area.offers_clear, c.offers_clear);
    // The label is filled in even when Clear is not offered, so it cannot serve as a sign that it
    // is.
    EXPECT_EQ(area.clear_label, "Clear");
}

// The rows sit on both sides of each limit: one and two ended downloads for Clear, and three and
// more rows for the height of the area.
INSTANTIATE_TEST_SUITE_P(Cases, FeedbackDownloadArea,
                         testing::Values(DownloadAreaCase { "none", 0, 0, 0, false },
                                         DownloadAreaCase { "one_running", 1, 0, 1, false },
                                         DownloadAreaCase { "one_failed_closes_by_its_own_button", 1, 1, 1, false },
                                         DownloadAreaCase { "three_seen_at_once", 3, 0, 3, false },
                                         DownloadAreaCase { "two_failed_are_cleared_at_once", 3, 2, 3, true },
                                         DownloadAreaCase { "forty_keep_to_three_rows", 40, 40, 3, true },
                                         DownloadAreaCase { "many_running_keep_to_three_rows", 24, 0, 3, false }),
                         fake::CaseName {});

// Which open window shows a download, by the window that started it.
struct DownloadWindowCase {
    const char* name;
    // Need not be among the open windows: a download can outlive the window that started it.
    const char* started_in;
    // The order matters only when neither the starting window nor the main one is open, since the
    // first entry is then expected.
    std::vector<std::string> open_windows;
    // Empty only when no window is open, in which case there is nowhere to show the download.
    std::optional<std::string> shown_in;

    friend void PrintTo(const DownloadWindowCase& c, std::ostream* os)
    {
        *os << "started in " << c.started_in << ", " << c.open_windows.size() << " windows open";
    }
};

// Needs window names and nothing else, so the choice can be tested without opening windows.
class FeedbackDownloadWindow : public testing::TestWithParam<DownloadWindowCase> { };

// Three choices are tried in turn: the window that started the download, then the one named
// "main", then the first one still open.
TEST_P(FeedbackDownloadWindow, IsTheWindowThatStartedItWhileItIsOpenElseTheMainWindow)
{
    const auto& c = GetParam();
    EXPECT_EQ(download_window(c.started_in, c.open_windows), c.shown_in);
}

// In the third row "main" stands after page-1, so picking it shows that it is found by name and
// not by place. In the fourth, page-3 is expected although page-1 has the lower number, as it
// comes first in the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeedbackDownloadWindow,
    testing::Values(
        DownloadWindowCase { "the_pop_up_that_started_it", "page-2", { "main", "page-1", "page-2" }, "page-2" },
        DownloadWindowCase { "the_main_window_that_started_it", "main", { "main", "page-1" }, "main" },
        DownloadWindowCase { "the_main_window_after_its_pop_up_closed", "page-2", { "page-1", "main" }, "main" },
        // The main window closes last but may be gone while a pop-up is still closing.
        DownloadWindowCase {
            "another_pop_up_once_the_main_window_is_gone", "page-2", { "page-3", "page-1" }, "page-3" },
        DownloadWindowCase { "none_once_every_window_is_gone", "page-2", {}, std::nullopt }),
    fake::CaseName {});

// Reads a file of the loader from the source tree, so the test needs that tree at the path it was
// built with. A file that cannot be opened gives an empty string and no error; the checks in the
// test below then fail because they find nothing in it.
std::string loader_file(std::string_view name)
{
    std::ifstream in(std::string(KAVETTA_SOURCE_DIR) + "/loader/" + std::string(name), std::ios::binary);
    std::ostringstream bytes;
    // When there is nothing to copy this sets the fail bit of the string stream, which does no
    // harm, as str() still returns the empty text.
    bytes << in.rdbuf();
    return bytes.str();
}

// Counts occurrences that do not overlap: "aa" is found twice in "aaaa". The part must not be
// empty, because the search would then stay at the same place and never end.
std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++found;
    return found;
}

// Ties three things together that the compiler cannot compare: the reasons in the code, the
// paragraphs in index.html and the event names in loader.js. A reason without its paragraphs would
// leave the loader page with nothing to say.
TEST(FeedbackLoaderPage, HasItsTwoParagraphsForEveryReasonItIsToldAndListensForTheEvent)
{
    const std::string page = loader_file("index.html");
    // The list is written by hand, so a new reason is checked only once it is added here. The last
    // three, about signing in and cancelling, are not produced by any load failure in the tables
    // above.
    for (auto reason : { LoaderReason::Unreachable, LoaderReason::Untrusted, LoaderReason::Expired,
                         LoaderReason::WrongName, LoaderReason::NameNotFound, LoaderReason::ProxyFailed,
                         LoaderReason::ProxySignInRefused, LoaderReason::CertificateRequired, LoaderReason::SigningIn,
                         LoaderReason::SignInCancelled, LoaderReason::ProxySignInCancelled }) {
        // The closing quote is part of the search, so a reason is not mistaken for a longer one
        // that starts with the same words.
        std::string attribute = "data-reason=\"" + std::string(loader_reason_name(reason)) + "\"";
        // One paragraph in Arabic, one in English.
        EXPECT_EQ(count(page, "<p " + attribute), 2u) << attribute;
        // The match is by text: the attributes must follow the reason in this order with single
        // spaces between them. Since two paragraphs were counted and only one may match here, the
        // other is the one without the English marking.
        EXPECT_EQ(count(page, "<p " + attribute + " lang=\"en\" dir=\"ltr\""), 1u) << attribute;
    }
    // The name is searched for with its double quotes, so writing it in single quotes in the
    // script would fail. This proves that the script mentions the event, not what it does on
    // receiving it.
    EXPECT_NE(loader_file("loader.js").find("\"" + std::string(loader_failure_event) + "\""), std::string::npos);
    EXPECT_NE(loader_file("loader.js").find("\"" + std::string(loader_stopped_event) + "\""), std::string::npos);
}

} // namespace
} // namespace kavetta::policy
