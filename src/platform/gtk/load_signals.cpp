#include "platform/gtk/gtk_web_window.h"

#include <memory>
#include <utility>

namespace kavetta::platform::gtk {

void WebWindow::on_title(WebKitWebView* view, GParamSpec*, WebWindow* self)
{
    // Whether an empty title is still the old page's is the session's to say, by the load pending.
    const char* title = webkit_web_view_get_title(view);
    self->events().title_changed(title ? title : "");
}

void WebWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, WebWindow* self)
{
    switch (event) {
    case WEBKIT_LOAD_STARTED: {
        self->m_overlays->progress().stop();
        const char* uri = webkit_web_view_get_uri(view);
        self->events().load_started(uri ? uri : "");
        break;
    }
    case WEBKIT_LOAD_COMMITTED: {
        self->m_overlays->picture().stop();
        const char* uri = webkit_web_view_get_uri(view);
        if (!self->events().page_committed(uri ? uri : "") && webkit_web_view_can_go_back(view))
            webkit_web_view_go_back(view);
        break;
    }
    case WEBKIT_LOAD_FINISHED: {
        self->m_overlays->picture().stop();
        self->m_overlays->progress().stop();
        // A page without a title may never change the title WebKit cleared before it committed; a load
        // that failed or became a download ends here too, with the old page still shown.
        const char* title = webkit_web_view_get_title(view);
        self->events().load_finished(title ? title : "");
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
    // A failed load keeps the page that was shown and shows no error page: what it tells is the session's.
    const std::string address = uri ? uri : "";
    const LoadFailureCause cause = failure_cause(error);
    // GLib words a proxy server that cannot be reached as the site would be, in the same codes; the
    // desktop's proxy settings, which the network follows too, say whether the address goes through one.
    if (cause == LoadFailureCause::ConnectionRefused || cause == LoadFailureCause::NameNotFound
        || cause == LoadFailureCause::NoNetwork) {
        // The window, and its session with it, may end before the answer comes.
        struct Pending {
            std::weak_ptr<WindowEvents> events;
            std::string address;
            LoadFailureCause cause;
        };
        g_proxy_resolver_lookup_async(
            g_proxy_resolver_get_default(), address.c_str(), nullptr,
            [](GObject* resolver, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
                g_auto(GStrv) proxies = g_proxy_resolver_lookup_finish(G_PROXY_RESOLVER(resolver), result, nullptr);
                if (auto events = pending->events.lock())
                    events->load_failed(pending->address, pending->cause,
                                        proxies && proxies[0] && g_strcmp0(proxies[0], "direct://") != 0);
            },
            new Pending { self->m_options.events, address, cause });
        return TRUE;
    }
    self->events().load_failed(address, cause, false);
    return TRUE;
}

gboolean WebWindow::on_load_failed_with_tls_errors(WebKitWebView*, const char* uri, GTlsCertificate*,
                                                   GTlsCertificateFlags flags, WebWindow* self)
{
    // The load ends here without a word from the server; the certificate is never accepted, whatever it
    // is, so the page shown stays as for any failed load.
    self->events().certificate_refused(uri ? uri : "", certificate_problem(flags));
    return TRUE;
}

} // namespace kavetta::platform::gtk
