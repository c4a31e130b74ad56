#include "policy/feedback.h"

#include "base/url.h"
#include "policy/downloads.h"
#include "policy/navigation.h"
#include "policy/page_owner.h"
#include "policy/texts.h"
#include "policy/window_labels.h"

#include <algorithm>
#include <glib.h>

namespace kavetta::policy {

namespace {

using platform::CertificateProblem;
using platform::LoadFailureCause;

bool is_local_address(const std::string& address)
{
    auto url = base::Url::parse(address);
    return url && is_local_page(*url);
}

// The failures a user can do something about, or at least tell the help desk: the site did not answer,
// or answered with a certificate that failed the check.
bool is_failure_to_tell(LoadFailureCause cause)
{
    switch (cause) {
    case LoadFailureCause::NoNetwork:
    case LoadFailureCause::NameNotFound:
    case LoadFailureCause::ConnectionRefused:
    case LoadFailureCause::ConnectionLost:
    case LoadFailureCause::TimedOut:
    case LoadFailureCause::Certificate:
    case LoadFailureCause::CertificateRequired:
    case LoadFailureCause::SecureConnectionFailed:
    case LoadFailureCause::ProxyFailed:
    case LoadFailureCause::ProxySignInRefused:
    case LoadFailureCause::Interrupted: return true;
    case LoadFailureCause::Cancelled:
    case LoadFailureCause::PolicyChange:
    case LoadFailureCause::Other: return false;
    }
    return false;
}

const Text& certificate_reason(CertificateProblem problem)
{
    switch (problem) {
    case CertificateProblem::UnknownAuthority: return program_texts.unknown_authority;
    case CertificateProblem::Expired: return program_texts.expired;
    case CertificateProblem::NotYetValid: return program_texts.not_yet_valid;
    case CertificateProblem::WrongName: return program_texts.wrong_name;
    case CertificateProblem::Revoked: return program_texts.revoked;
    case CertificateProblem::Insecure: return program_texts.insecure;
    case CertificateProblem::Other: break;
    }
    return program_texts.certificate_unchecked;
}

std::string notice_message(std::string_view host, const platform::LoadFailure& failure)
{
    switch (failure.cause) {
    case LoadFailureCause::TimedOut: return fill_in(program_texts.took_too_long, host);
    case LoadFailureCause::Certificate:
        return base::format_text(program_texts.certificate_not_trusted.translated(), std::string(host).c_str(),
                                 certificate_reason(failure.certificate).translated());
    case LoadFailureCause::NameNotFound: return fill_in(program_texts.name_not_found, host);
    case LoadFailureCause::CertificateRequired: return fill_in(program_texts.certificate_required, host);
    case LoadFailureCause::ProxyFailed: return fill_in(program_texts.proxy_failed, host);
    case LoadFailureCause::ProxySignInRefused: return fill_in(program_texts.proxy_sign_in_refused, host);
    default: return fill_in(program_texts.cannot_be_reached, host);
    }
}

LoaderReason loader_reason(const platform::LoadFailure& failure)
{
    switch (failure.cause) {
    case LoadFailureCause::NameNotFound: return LoaderReason::NameNotFound;
    case LoadFailureCause::CertificateRequired: return LoaderReason::CertificateRequired;
    case LoadFailureCause::ProxyFailed: return LoaderReason::ProxyFailed;
    case LoadFailureCause::ProxySignInRefused: return LoaderReason::ProxySignInRefused;
    case LoadFailureCause::Certificate: break;
    default: return LoaderReason::Unreachable;
    }
    switch (failure.certificate) {
    case CertificateProblem::Expired: return LoaderReason::Expired;
    case CertificateProblem::WrongName: return LoaderReason::WrongName;
    default: return LoaderReason::Untrusted;
    }
}

std::string file_name(const std::string& path)
{
    // "/home/user/report.pdf" gives "report.pdf"; a path without a slash is returned whole, and
    // one ending in a slash gives an empty name.
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string size_text(std::uint64_t bytes)
{
    // g_format_size returns an allocated string that the caller must free; g_autofree does so
    // after the return value has been copied from it. Sizes count in powers of 1000, so 1500000
    // bytes read as 1.5 MB.
    g_autofree char* text = g_format_size(bytes);
    return text;
}

// A file that could not be written is taken to have filled the disk when no more than this is free
// besides what it had written.
constexpr std::uint64_t nearly_full_bytes = 1024 * 1024;

// Why a download failed, in plain words: a refusal of the server's first, since the web view saves its
// answer as if it were the file; nothing when the web view said nothing to go by.
std::string failure_reason(const platform::DownloadProgress& progress)
{
    if (refused_by_server(progress.status))
        return program_texts.server_refused;
    switch (progress.error) {
    case platform::DownloadError::Network: return program_texts.connection_lost;
    case platform::DownloadError::Destination: {
        // The disk is full when what was still to come no longer fits, or when little more is free than
        // what the download had written: the web view removes the part it wrote when the download fails,
        // which gives that room back before the space is asked for.
        const std::uint64_t to_come = progress.expected && *progress.expected > progress.received
            ? *progress.expected - progress.received
            : 0;
        const bool full = progress.free_space
            && *progress.free_space < std::max(to_come, progress.received + nearly_full_bytes);
        return full ? program_texts.disk_full : program_texts.file_not_saved;
    }
    case platform::DownloadError::Other: break;
    }
    return {};
}

} // namespace

std::optional<std::chrono::milliseconds> decide_load_progress(const std::string& address,
                                                              const std::string& shown_address)
{
    if (is_local_address(address) || is_local_address(shown_address))
        return std::nullopt;
    if (auto url = base::Url::parse(address); !url || url->scheme() == "about")
        return std::nullopt;
    return load_progress_delay;
}

namespace {

// What failed, as the window tells it: through a proxy server, the window connects to nothing else, so a
// connection refused or a name not found there is the proxy server's.
platform::LoadFailure as_told(platform::LoadFailure failure)
{
    if (failure.through_proxy
        && (failure.cause == LoadFailureCause::ConnectionRefused || failure.cause == LoadFailureCause::NameNotFound
            || failure.cause == LoadFailureCause::NoNetwork))
        failure.cause = LoadFailureCause::ProxyFailed;
    return failure;
}

} // namespace

platform::LoadFailureAnswer answer_load_failure(const platform::LoadFailure& failure_as_reported)
{
    const platform::LoadFailure failure = as_told(failure_as_reported);
    if (!is_failure_to_tell(failure.cause))
        return {};
    // Tried once more, the load meets the reason the network kept to itself; a load that sent more than
    // its address is not sent again unasked, and a second interruption is told as the site not answering.
    if (failure.cause == LoadFailureCause::Interrupted && failure.repeatable && !failure.second_try)
        return { .notice = std::nullopt, .page_script = {}, .load_again = failure.address };
    if (is_local_address(failure.shown_address))
        return { .notice = std::nullopt,
                 .page_script = loader_reason_script(loader_reason(failure), LoaderBlock::OnItsTimer),
                 .load_again = std::nullopt };
    auto url = base::Url::parse(failure.address);
    auto host = url ? url->host() : std::nullopt;
    if (!host || host->empty())
        return {};
    if (failure.form == platform::SentForm::None)
        return { .notice = failure_notice(notice_message(*host, failure), failure.address),
                 .page_script = {},
                 .load_again = std::nullopt };
    // Loading the address again would ask for it alone, and the page that comes would have an empty
    // form: the page still shown, with what was typed, sends the form again, after asking.
    platform::Notice notice = failure_notice(
        notice_message(*host, failure) + " " + std::string(program_texts.form_not_sent), failure.address);
    if (failure.form == platform::SentForm::FromPage)
        notice.resend = platform::FormResend { .question = program_texts.resend_question,
                                               .detail = program_texts.resend_detail,
                                               .send_label = program_texts.send_again,
                                               .cancel_label = program_texts.cancel,
                                               .cannot_resend = program_texts.form_cannot_be_resent };
    else
        notice.retry_label.clear();
    return { .notice = std::move(notice), .page_script = {}, .load_again = std::nullopt };
}

bool is_loader_page(const std::string& address)
{
    return is_local_address(address);
}

platform::Notice failure_notice(std::string message, const std::string& retry_address)
{
    return { .message = std::move(message),
             .retry_label = program_texts.try_again,
             .retry_address = retry_address,
             .close_label = program_texts.close,
             .resend = std::nullopt };
}

std::string loader_reason_script(LoaderReason reason, LoaderBlock block)
{
    // Only the page's own listener reads the event; a page that does not listen ignores it. The script is
    // filled in from one text, which the compiler keeps whole in the program: the pieces of text it would
    // otherwise store in its instructions read as misspelt words to Debian's package check.
    const std::string event(block == LoaderBlock::AtOnce ? loader_stopped_event : loader_failure_event);
    return base::format_text("window.dispatchEvent(new CustomEvent(\"%s\", { detail: \"%s\" }));", event.c_str(),
                             std::string(loader_reason_name(reason)).c_str());
}

platform::DownloadIndication describe_download(const platform::DownloadProgress& progress,
                                               const std::string& opener_address)
{
    using Indication = platform::DownloadIndication;
    std::string name = file_name(progress.destination);
    if (progress.failed || (progress.done && refused_by_server(progress.status))) {
        std::string message;
        if (!progress.window_closed) {
            message = fill_in(program_texts.download_failed, name);
        } else if (auto host = shown_host({ .address = progress.page_address, .opener_address = opener_address })) {
            message = base::format_text(program_texts.download_failed_in_closed_window_of.translated(), name.c_str(),
                                        host->c_str());
        } else {
            message = fill_in(program_texts.download_failed_in_closed_window, name);
        }
        return { .shown = true,
                 .ask_again_after = std::nullopt,
                 .message = std::move(message),
                 .fraction = std::nullopt,
                 .action = Indication::Action::Close,
                 .action_label = program_texts.close,
                 .failure = true,
                 .detail = failure_reason(progress),
                 .offers = { { Indication::Offer::Kind::TryAgain, program_texts.try_again } } };
    }
    if (progress.done) {
        std::vector<Indication::Offer> offers;
        if (may_open_downloaded_file(name, progress.mime_type))
            offers.push_back({ Indication::Offer::Kind::Open, program_texts.open });
        offers.push_back({ Indication::Offer::Kind::ShowInFolder, program_texts.show_in_folder });
        return { .shown = true,
                 .ask_again_after = std::nullopt,
                 .message = fill_in(program_texts.download_done, name),
                 .fraction = std::nullopt,
                 .action = Indication::Action::Close,
                 .action_label = program_texts.close,
                 .failure = false,
                 .detail = {},
                 .offers = std::move(offers) };
    }
    if (progress.running_for < download_indication_delay)
        return { .shown = false,
                 .ask_again_after = download_indication_delay - progress.running_for,
                 .message = {},
                 .fraction = std::nullopt,
                 .action = Indication::Action::Cancel,
                 .action_label = {} };
    std::string message;
    std::optional<double> fraction;
    // A server may announce a size and then send more; the share never goes past the whole.
    if (progress.expected && *progress.expected > 0) {
        message = base::format_text(program_texts.download_received_of.translated(), name.c_str(),
                                    size_text(progress.received).c_str(), size_text(*progress.expected).c_str());
        fraction = std::min(1.0, static_cast<double>(progress.received) / static_cast<double>(*progress.expected));
    } else {
        message = base::format_text(program_texts.download_received.translated(), name.c_str(),
                                    size_text(progress.received).c_str());
    }
    return { .shown = true,
             .ask_again_after = std::nullopt,
             .message = std::move(message),
             .fraction = fraction,
             .action = Indication::Action::Cancel,
             .action_label = program_texts.cancel };
}

platform::DownloadArea describe_download_area(std::size_t rows, std::size_t ended)
{
    return { .rows_shown = std::min(rows, download_rows_shown),
             .offers_clear = ended > 1,
             .clear_label = program_texts.clear };
}

std::optional<std::string> download_window(const std::string& started_in, const std::vector<std::string>& open_windows)
{
    if (std::ranges::find(open_windows, started_in) != open_windows.end())
        return started_in;
    // With several matches the first in the list's order is taken.
    if (auto main = std::ranges::find_if(open_windows, is_main_window_label); main != open_windows.end())
        return *main;
    // front() needs a list that is not empty, so this test must stay ahead of it.
    if (open_windows.empty())
        return std::nullopt;
    return open_windows.front();
}

std::string_view loader_reason_name(LoaderReason reason)
{
    switch (reason) {
    case LoaderReason::Unreachable: return "unreachable";
    case LoaderReason::Untrusted: return "untrusted";
    case LoaderReason::Expired: return "expired";
    case LoaderReason::WrongName: return "wrong-name";
    case LoaderReason::NameNotFound: return "name-not-found";
    case LoaderReason::ProxyFailed: return "proxy-failed";
    case LoaderReason::ProxySignInRefused: return "proxy-sign-in-refused";
    case LoaderReason::CertificateRequired: return "certificate-required";
    case LoaderReason::SigningIn: return "signing-in";
    case LoaderReason::SignInCancelled: return "sign-in-cancelled";
    case LoaderReason::ProxySignInCancelled: return "proxy-sign-in-cancelled";
    }
    return "unreachable";
}

} // namespace kavetta::policy
