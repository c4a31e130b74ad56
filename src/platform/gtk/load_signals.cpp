#include "platform/gtk/gtk_web_window.h"

#include <memory>
#include <utility>

namespace kavetta::platform::gtk {

void WebWindow::on_title(WebKitWebView* view, GParamSpec*, WebWindow* self)
{
    // Whether an empty title is still the old page's is the logic's to say, by the load pending.
    const char* title = webkit_web_view_get_title(view);
    self->m_options.on_title_changed(
        *self,
        { .title = title ? title : "", .moment = PageTitle::Moment::Changed, .page_pending = self->m_page_pending });
}

void WebWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, WebWindow* self)
{
    switch (event) {
    case WEBKIT_LOAD_STARTED: {
        self->m_page_pending = true;
        const char* uri = webkit_web_view_get_uri(view);
        self->start_load_progress(uri ? uri : "");
        // WebKit holds the drawing of the page shown while a navigation of the top frame is pending,
        // until the new page has painted or the navigation has failed. The loader page must go on
        // changing while the site is slow (its retry block, the focus on its button), so its picture,
        // which WebKit still renders on request, is shown over the view in the meantime.
        if (self->m_on_local_page)
            self->start_loader_pictures();
        break;
    }
    case WEBKIT_LOAD_COMMITTED: {
        self->m_page_pending = false;
        const char* uri = webkit_web_view_get_uri(view);
        self->m_on_local_page = uri && self->m_options.is_local_page(uri);
        self->m_shown_address = uri ? uri : "";
        self->paint_background(self->m_on_local_page);
        self->stop_loader_pictures();
        self->hide_notice();
        self->forget_find_count();
        self->m_second_try_address.clear();
        if (uri && !self->m_options.on_page_shown(uri) && webkit_web_view_can_go_back(view))
            webkit_web_view_go_back(view);
        break;
    }
    case WEBKIT_LOAD_FINISHED: {
        self->stop_loader_pictures();
        self->stop_load_progress();
        // A page without a title may never change the title WebKit cleared before it committed; a load
        // that failed or became a download ends here too, with the old page still shown.
        const char* title = webkit_web_view_get_title(view);
        self->m_options.on_title_changed(*self,
                                         { .title = title ? title : "",
                                           .moment = PageTitle::Moment::LoadEnded,
                                           .page_pending = std::exchange(self->m_page_pending, false) });
        break;
    }
    case WEBKIT_LOAD_REDIRECTED: break;
    }
}

namespace {

LoadFailureCause failure_cause(const GError* error)
{
    if (!error)
        return LoadFailureCause::Other;
    if (error->domain == WEBKIT_POLICY_ERROR)
        return LoadFailureCause::PolicyChange;
    // The web view tells its own cancellations in its own terms; GLib's word for one comes from the network
    // giving a load up by itself.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
        return LoadFailureCause::Cancelled;
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return LoadFailureCause::Interrupted;
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT)
        || g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED))
        return LoadFailureCause::ConnectionLost;
    // Only the name servers' own answer says that a name does not exist; a lookup that could not be made
    // (no name server answers, as on a computer offline) is the network's failure.
    if (error->domain == G_RESOLVER_ERROR)
        return error->code == G_RESOLVER_ERROR_NOT_FOUND ? LoadFailureCause::NameNotFound : LoadFailureCause::NoNetwork;
    if (error->domain == G_TLS_ERROR) {
        switch (error->code) {
        case G_TLS_ERROR_BAD_CERTIFICATE: return LoadFailureCause::Certificate;
        case G_TLS_ERROR_CERTIFICATE_REQUIRED: return LoadFailureCause::CertificateRequired;
        default: return LoadFailureCause::SecureConnectionFailed;
        }
    }
    if (error->domain != G_IO_ERROR)
        return LoadFailureCause::Other;
    switch (error->code) {
    case G_IO_ERROR_TIMED_OUT: return LoadFailureCause::TimedOut;
    case G_IO_ERROR_CONNECTION_REFUSED: return LoadFailureCause::ConnectionRefused;
    case G_IO_ERROR_NETWORK_UNREACHABLE:
    case G_IO_ERROR_HOST_UNREACHABLE: return LoadFailureCause::NoNetwork;
    case G_IO_ERROR_HOST_NOT_FOUND: return LoadFailureCause::NameNotFound;
    // The proxy server's own answers, which GLib tells apart from the site's.
    case G_IO_ERROR_PROXY_FAILED:
    case G_IO_ERROR_PROXY_NOT_ALLOWED: return LoadFailureCause::ProxyFailed;
    case G_IO_ERROR_PROXY_AUTH_FAILED:
    case G_IO_ERROR_PROXY_NEED_AUTH: return LoadFailureCause::ProxySignInRefused;
    case G_IO_ERROR_CONNECTION_CLOSED: // the same code as G_IO_ERROR_BROKEN_PIPE
    case G_IO_ERROR_NOT_CONNECTED:
    case G_IO_ERROR_PARTIAL_INPUT: return LoadFailureCause::ConnectionLost;
    default: return LoadFailureCause::Other;
    }
}

// GLib reports every problem it found with a certificate; the one named is the one a user can act on
// first: a certificate nobody vouches for, whatever else is wrong with it, is an untrusted one.
CertificateProblem certificate_problem(GTlsCertificateFlags flags)
{
    constexpr std::pair<GTlsCertificateFlags, CertificateProblem> problems[] = {
        { G_TLS_CERTIFICATE_REVOKED, CertificateProblem::Revoked },
        { G_TLS_CERTIFICATE_UNKNOWN_CA, CertificateProblem::UnknownAuthority },
        { G_TLS_CERTIFICATE_EXPIRED, CertificateProblem::Expired },
        { G_TLS_CERTIFICATE_NOT_ACTIVATED, CertificateProblem::NotYetValid },
        { G_TLS_CERTIFICATE_BAD_IDENTITY, CertificateProblem::WrongName },
        { G_TLS_CERTIFICATE_INSECURE, CertificateProblem::Insecure },
    };
    for (auto [flag, problem] : problems)
        if (flags & flag)
            return problem;
    return CertificateProblem::Other;
}

} // namespace

gboolean WebWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error, WebWindow* self)
{
    // A failed load keeps the page that was shown, with its timers running, and shows no error page:
    // the loader's retry block depends on it.
    const std::string address = uri ? uri : "";
    LoadFailure failure { .address = address,
                          .shown_address = self->m_shown_address,
                          .cause = failure_cause(error),
                          .certificate = CertificateProblem::Other,
                          .repeatable = address == self->m_last_get_navigation,
                          .second_try = address == self->m_second_try_address,
                          .through_proxy = false };
    // GLib words a proxy server that cannot be reached as the site would be, in the same codes; the
    // desktop's proxy settings, which the network follows too, say whether the address goes through one.
    if (failure.cause == LoadFailureCause::ConnectionRefused || failure.cause == LoadFailureCause::NameNotFound
        || failure.cause == LoadFailureCause::NoNetwork) {
        struct Pending {
            std::weak_ptr<int> lifetime;
            WebWindow* window;
            LoadFailure failure;
        };
        g_proxy_resolver_lookup_async(
            g_proxy_resolver_get_default(), address.c_str(), nullptr,
            [](GObject* resolver, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
                g_auto(GStrv) proxies = g_proxy_resolver_lookup_finish(G_PROXY_RESOLVER(resolver), result, nullptr);
                if (pending->lifetime.expired())
                    return;
                pending->failure.through_proxy = proxies && proxies[0] && g_strcmp0(proxies[0], "direct://") != 0;
                pending->window->show_load_failure(pending->window->m_options.on_load_failed(pending->failure));
            },
            new Pending { self->m_lifetime, self, std::move(failure) });
        return TRUE;
    }
    self->show_load_failure(self->m_options.on_load_failed(failure));
    return TRUE;
}

gboolean WebWindow::on_load_failed_with_tls_errors(WebKitWebView*, const char* uri, GTlsCertificate*,
                                                   GTlsCertificateFlags flags, WebWindow* self)
{
    // The load ends here without a word from the server; the certificate is never accepted, whatever it
    // is, so the page shown stays as for any failed load.
    self->show_load_failure(self->m_options.on_load_failed({ .address = uri ? uri : "",
                                                             .shown_address = self->m_shown_address,
                                                             .cause = LoadFailureCause::Certificate,
                                                             .certificate = certificate_problem(flags),
                                                             .repeatable = false,
                                                             .second_try = false,
                                                             .through_proxy = false }));
    return TRUE;
}

void WebWindow::show_load_failure(const LoadFailureAnswer& answer)
{
    if (!answer.page_script.empty())
        (void)evaluate_script(answer.page_script);
    if (answer.notice)
        show_notice(*answer.notice);
    m_second_try_address.clear();
    if (answer.load_again) {
        m_second_try_address = *answer.load_again;
        (void)load(*answer.load_again);
    }
}

} // namespace kavetta::platform::gtk
