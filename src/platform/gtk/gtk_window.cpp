#include "platform/gtk/gtk_shell.h"

#include "platform/gtk/page_messages.h"
#include "platform/gtk/web_settings.h"

#include <cmath>
#include <gdk/gdk.h>
#include <optional>
#include <utility>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace kavetta::platform::gtk {

namespace {

// A web view has no natural size of its own, so a pop-up that asked for none would be as small as its
// menu bar; this is the shell's default for it.
constexpr GdkRectangle default_popup_size { 0, 0, 800, 600 };
// How long the window's geometry must stay unchanged before a move or resize is reported.
constexpr guint settle_milliseconds = 100;
// When the first picture of a local page is taken once a navigation away from it is pending, and how
// often it is renewed then: the first waits until a site that answers has usually been shown (a picture
// keeps the web process busy just when it should be loading the site), the others come often enough
// that the loader's retry block appears when its timer fires.
constexpr guint first_loader_picture_milliseconds = 1000;
constexpr guint loader_picture_milliseconds = 250;
// The view's note of the window it is in, for what may call back after the window has ended.
constexpr const char* window_key = "kavetta-window";

Error not_realized()
{
    return Error { "the window is not on screen" };
}

std::uint32_t to_physical(int logical, int scale)
{
    return static_cast<std::uint32_t>(std::max(0, logical) * scale);
}

int to_logical(double physical, int scale)
{
    return static_cast<int>(std::lround(physical / scale));
}

// The height of what the window shows above its web view: the menu bar.
int chrome_height(GtkWidget* box, GtkWidget* view)
{
    int height = 0;
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(box));
    for (GList* child = children; child; child = child->next) {
        if (child->data == view)
            continue;
        int natural = 0;
        gtk_widget_get_preferred_height(GTK_WIDGET(child->data), nullptr, &natural);
        height += natural;
    }
    return height;
}

// The one text a page's message carries, (s); the empty text when it carries something else.
const char* text_parameter(GVariant* parameters)
{
    const char* text = "";
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)")))
        g_variant_get(parameters, "(&s)", &text);
    return text;
}

} // namespace

GtkWebWindow::GtkWebWindow(GtkShell& shell, WindowOptions options, WebKitWebView* view, OpenedBy opened_by)
    : m_shell(shell)
    , m_options(std::move(options))
    , m_view(view)
    , m_opened_by(opened_by)
{
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(m_window, m_options.title.c_str());

    // The menu bar and the window's frame are the theme's to draw, so that they stay readable in a dark
    // theme; only the view has the application's background, and only under its own pages.
    paint_background(is_local_page_address(m_options.start_url));

    if (m_options.min_inner_size) {
        GdkGeometry hints {};
        hints.min_width = static_cast<int>(m_options.min_inner_size->width);
        hints.min_height = static_cast<int>(m_options.min_inner_size->height);
        gtk_window_set_geometry_hints(m_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    if (m_options.position)
        gtk_window_move(m_window, static_cast<int>(m_options.position->x), static_cast<int>(m_options.position->y));

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    m_box = box;
    gtk_container_add(GTK_CONTAINER(m_window), box);
    m_menu_bar = m_shell.attach_menu_bar(*this, box);
    GtkWidget* overlay = gtk_overlay_new();
    m_page_overlay = overlay;
    gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(m_view));
    m_loader_picture_area = gtk_drawing_area_new();
    gtk_widget_set_no_show_all(m_loader_picture_area, TRUE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), m_loader_picture_area);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), m_loader_picture_area, TRUE);
    g_signal_connect(m_loader_picture_area, "draw", G_CALLBACK(on_draw_loader_picture), this);
    gtk_box_pack_start(GTK_BOX(box), overlay, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(box), build_find_bar(), FALSE, FALSE, 0);
    if (m_options.inner_size) {
        gtk_window_set_default_size(m_window, static_cast<int>(m_options.inner_size->width),
                                    static_cast<int>(m_options.inner_size->height));
    } else if (m_opened_by == OpenedBy::Page) {
        // A page's requested side is its own viewport's, so a pop-up's menu bar comes on top of its height.
        const RequestedSize& asked = m_options.requested_inner_size;
        gtk_window_set_default_size(m_window, asked.width ? static_cast<int>(*asked.width) : default_popup_size.width,
                                    asked.height ? static_cast<int>(*asked.height) + chrome_height(box, overlay)
                                                 : default_popup_size.height);
    }

    configure_web_view_settings(webkit_web_view_get_settings(m_view));
    g_object_set_data(G_OBJECT(m_view), window_key, this);

    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_view, "create", G_CALLBACK(on_create), this);
    g_signal_connect(m_view, "close", G_CALLBACK(on_close), this);
    g_signal_connect(m_view, "notify::title", G_CALLBACK(on_title), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(m_view, "load-failed-with-tls-errors", G_CALLBACK(on_load_failed_with_tls_errors), this);
    g_signal_connect(m_view, "notify::estimated-load-progress", G_CALLBACK(on_load_progress), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(m_view, "print", G_CALLBACK(on_print_requested), this);
    g_signal_connect(m_view, "user-message-received", G_CALLBACK(on_page_message), this);
    g_signal_connect(m_view, "notify::is-web-process-responsive", G_CALLBACK(on_responsiveness), this);
    // A page learns of the user's activation from the presses that reach it; these handlers run before
    // the view's own.
    g_signal_connect(m_view, "button-press-event", G_CALLBACK(on_user_press), this);
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(on_user_press), this);
    g_signal_connect(m_view, "context-menu", G_CALLBACK(on_context_menu), this);
    g_signal_connect(m_view, "show-notification", G_CALLBACK(on_show_notification), this);
    g_signal_connect(m_view, "permission-request", G_CALLBACK(on_permission_request), this);
    g_signal_connect(m_view, "enter-fullscreen", G_CALLBACK(+[](WebKitWebView*, GtkWebWindow* self) -> gboolean {
                         self->m_page_full_screen = true;
                         return FALSE;
                     }),
                     this);
    g_signal_connect(m_view, "leave-fullscreen", G_CALLBACK(+[](WebKitWebView*, GtkWebWindow* self) -> gboolean {
                         self->m_page_full_screen = false;
                         return FALSE;
                     }),
                     this);
    WebKitFindController* finder = webkit_web_view_get_find_controller(m_view);
    g_signal_connect(finder, "counted-matches", G_CALLBACK(on_counted_matches), this);
    g_signal_connect(
        finder, "failed-to-find-text",
        G_CALLBACK(+[](WebKitFindController*, GtkWebWindow* self) { on_counted_matches(nullptr, 0, self); }), this);

    g_signal_connect(m_window, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(m_window, "window-state-event", G_CALLBACK(on_window_state), this);
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(on_key_press), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(on_destroy), this);
}

GtkWebWindow::~GtkWebWindow()
{
    if (m_settle_source)
        g_source_remove(m_settle_source);
    stop_loader_pictures();
    stop_load_progress();
    g_object_set_data(G_OBJECT(m_view), window_key, nullptr);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(m_view), this);
    g_signal_handlers_disconnect_by_data(m_view, this);
}

void GtkWebWindow::show_when_ready()
{
    g_signal_connect(m_view, "ready-to-show", G_CALLBACK(on_ready_to_show), this);
}

void GtkWebWindow::on_ready_to_show(WebKitWebView*, GtkWebWindow* self)
{
    (void)self->show();
    (void)self->focus();
}

gboolean GtkWebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                        GtkWebWindow* self)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        // WebKit's own handling drops a response it cannot show unless it declares itself an attachment.
        switch (self->m_options.on_response(
            uri ? uri : "", webkit_response_policy_decision_is_mime_type_supported(response),
            webkit_uri_response_get_status_code(webkit_response_policy_decision_get_response(response)))) {
        case ResponseHandling::Open: return FALSE;
        case ResponseHandling::Download: webkit_policy_decision_download(decision); return TRUE;
        case ResponseHandling::Refuse: webkit_policy_decision_ignore(decision); return TRUE;
        }
    }
    // A request for a new window is decided when WebKit asks for the window itself.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    NavigationStart start = self->navigation_start(action);
    UserAction user_action = start == NavigationStart::User ? self->m_shell.last_user_action() : 0;
    if (uri && self->m_options.on_navigation(uri, start, user_action))
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    return TRUE;
}

NavigationStart GtkWebWindow::navigation_start(WebKitNavigationAction* action)
{
    // WebKit says neither which frame navigates nor who asked, but for the user's activation, which a
    // server's redirect keeps from the navigation it redirects. (The application's own loads, and moves
    // through a history of pages that were allowed once, are never refused.)
    return webkit_navigation_action_is_user_gesture(action) ? NavigationStart::User : NavigationStart::Page;
}

gboolean GtkWebWindow::on_user_press(GtkWidget*, GdkEvent*, GtkWebWindow* self)
{
    self->m_shell.note_user_action();
    return FALSE;
}

void GtkWebWindow::on_responsiveness(WebKitWebView* view, GParamSpec*, GtkWebWindow* self)
{
    // WebKit finds a process unresponsive when it leaves the user's input unanswered for a few seconds,
    // and tells every view the process serves.
    if (webkit_web_view_get_is_web_process_responsive(view))
        return;
    if (self->m_options.on_web_process_unresponsive(self->address()))
        webkit_web_view_terminate_web_process(view);
}

GtkWidget* GtkWebWindow::on_create(WebKitWebView* view, WebKitNavigationAction* action, GtkWebWindow* self)
{
    NewWindowRequest request;
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    request.target = uri && *uri ? uri : "about:blank";
    // Only a window.open call with features asks for a geometry; a link, a form or a call without
    // features asks for none, whatever WebKit reports for the new window.
    request.features = self->m_open_features;
    // WebKit does not count the choice of its context menu's "Open Link in New Window" as a gesture; it is
    // the user's as much as a click on the link.
    constexpr gint64 choice_lifetime_us = G_USEC_PER_SEC;
    auto chosen_at = std::exchange(self->m_new_window_chosen_at, std::nullopt);
    const bool chosen = chosen_at && g_get_monotonic_time() - *chosen_at < choice_lifetime_us;
    if (webkit_navigation_action_is_user_gesture(action) || chosen)
        request.user_action = self->m_shell.last_user_action();
    request.configuration = std::make_shared<WebViewConfiguration>(WebViewConfiguration {
        .opener = GRefPtr<WebKitWebView>::ref(view),
    });
    auto response = self->m_options.on_new_window(std::move(request));
    if (response.kind != NewWindowResponse::Kind::Create || !response.window)
        return nullptr;
    return GTK_WIDGET(static_cast<GtkWebWindow*>(response.window)->web_view());
}

void GtkWebWindow::on_close(WebKitWebView*, GtkWebWindow* self)
{
    // The program never tries to close a view itself, so WebKit asks only for a page's window.close(); a
    // window no page may close stays as it is.
    if (self->m_options.page_may_close)
        gtk_widget_destroy(GTK_WIDGET(self->m_window));
}

void GtkWebWindow::on_title(WebKitWebView* view, GParamSpec*, GtkWebWindow* self)
{
    // WebKit clears the title while a new page starts loading; the window keeps its title until the new
    // page has replaced the old one, and from then on follows it, an untitled page included.
    const char* title = webkit_web_view_get_title(view);
    if ((!title || !*title) && self->m_page_pending)
        return;
    self->m_options.on_title_changed(*self, title ? title : "");
}

void GtkWebWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, GtkWebWindow* self)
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
        self->m_on_local_page = uri && is_local_page_address(uri);
        self->m_shown_address = uri ? uri : "";
        self->paint_background(self->m_on_local_page);
        self->stop_loader_pictures();
        self->hide_notice();
        if (uri && !self->m_options.on_page_shown(uri) && webkit_web_view_can_go_back(view))
            webkit_web_view_go_back(view);
        break;
    }
    case WEBKIT_LOAD_FINISHED:
        self->stop_loader_pictures();
        self->stop_load_progress();
        // A page without a title may never change the title WebKit cleared before it committed; a load
        // that failed or became a download ends here too, with the old page and its title still shown.
        if (self->m_page_pending) {
            self->m_page_pending = false;
            break;
        }
        if (const char* title = webkit_web_view_get_title(view); !title || !*title)
            self->m_options.on_title_changed(*self, "");
        break;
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
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)
        || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return LoadFailureCause::Cancelled;
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT)
        || g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED))
        return LoadFailureCause::ConnectionLost;
    if (error->domain == G_RESOLVER_ERROR)
        return LoadFailureCause::NameNotFound;
    if (error->domain == G_TLS_ERROR)
        return error->code == G_TLS_ERROR_BAD_CERTIFICATE ? LoadFailureCause::Certificate
                                                          : LoadFailureCause::ConnectionLost;
    if (error->domain != G_IO_ERROR)
        return LoadFailureCause::Other;
    switch (error->code) {
    case G_IO_ERROR_TIMED_OUT: return LoadFailureCause::TimedOut;
    case G_IO_ERROR_CONNECTION_REFUSED: return LoadFailureCause::ConnectionRefused;
    case G_IO_ERROR_NETWORK_UNREACHABLE:
    case G_IO_ERROR_HOST_UNREACHABLE: return LoadFailureCause::NoNetwork;
    case G_IO_ERROR_HOST_NOT_FOUND: return LoadFailureCause::NameNotFound;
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

gboolean GtkWebWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                                      GtkWebWindow* self)
{
    // A failed load keeps the page that was shown, with its timers running, and shows no error page:
    // the loader's retry block depends on it.
    self->carry_out(self->m_options.on_load_failed(
        { .address = uri ? uri : "", .shown_address = self->m_shown_address, .cause = failure_cause(error) }));
    return TRUE;
}

gboolean GtkWebWindow::on_load_failed_with_tls_errors(WebKitWebView*, const char* uri, GTlsCertificate*,
                                                      GTlsCertificateFlags flags, GtkWebWindow* self)
{
    // The load ends here without a word from the server; the certificate is never accepted, whatever it
    // is, so the page shown stays as for any failed load.
    self->carry_out(self->m_options.on_load_failed({ .address = uri ? uri : "",
                                                     .shown_address = self->m_shown_address,
                                                     .cause = LoadFailureCause::Certificate,
                                                     .certificate = certificate_problem(flags) }));
    return TRUE;
}

void GtkWebWindow::carry_out(const LoadFailureAnswer& answer)
{
    if (!answer.page_script.empty())
        (void)evaluate_script(answer.page_script);
    if (answer.notice)
        show_notice(*answer.notice);
}

void GtkWebWindow::show_notice(const Notice& notice)
{
    if (!m_notice) {
        m_notice = gtk_info_bar_new();
        gtk_info_bar_set_message_type(GTK_INFO_BAR(m_notice), GTK_MESSAGE_WARNING);
        // Shown only when there is something to tell, not with the rest of the window.
        gtk_widget_set_no_show_all(m_notice, TRUE);
        m_notice_label = gtk_label_new(nullptr);
        gtk_label_set_line_wrap(GTK_LABEL(m_notice_label), TRUE);
        gtk_label_set_xalign(GTK_LABEL(m_notice_label), 0);
        gtk_label_set_selectable(GTK_LABEL(m_notice_label), TRUE);
        gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(m_notice))), m_notice_label);
        m_notice_retry = gtk_info_bar_add_button(GTK_INFO_BAR(m_notice), "", GTK_RESPONSE_ACCEPT);
        m_notice_close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
        gtk_button_set_relief(GTK_BUTTON(m_notice_close), GTK_RELIEF_NONE);
        gtk_info_bar_add_action_widget(GTK_INFO_BAR(m_notice), m_notice_close, GTK_RESPONSE_CLOSE);
        gtk_widget_show(m_notice_label);
        gtk_widget_show(m_notice_retry);
        gtk_widget_show(m_notice_close);
        g_signal_connect(m_notice, "response", G_CALLBACK(on_notice_response), this);
        // Above the page, below the menu bar.
        gtk_box_pack_start(GTK_BOX(m_box), m_notice, FALSE, FALSE, 0);
        int page_position = 0;
        gtk_container_child_get(GTK_CONTAINER(m_box), m_page_overlay, "position", &page_position, nullptr);
        gtk_box_reorder_child(GTK_BOX(m_box), m_notice, page_position);
    }
    gtk_label_set_text(GTK_LABEL(m_notice_label), notice.message.c_str());
    gtk_button_set_label(GTK_BUTTON(m_notice_retry), notice.retry_label.c_str());
    // The close button shows only its icon; its name is for the tooltip and for assistive technology.
    gtk_widget_set_tooltip_text(m_notice_close, notice.close_label.c_str());
    atk_object_set_name(gtk_widget_get_accessible(m_notice_close), notice.close_label.c_str());
    m_notice_retry_address = notice.retry_address;
    gtk_widget_show(m_notice);
}

void GtkWebWindow::hide_notice()
{
    if (m_notice)
        gtk_widget_hide(m_notice);
}

void GtkWebWindow::on_notice_response(GtkInfoBar*, int response, GtkWebWindow* self)
{
    self->hide_notice();
    if (response == GTK_RESPONSE_ACCEPT)
        (void)self->load(self->m_notice_retry_address);
}

void GtkWebWindow::start_load_progress(const std::string& address)
{
    stop_load_progress();
    auto delay = m_options.on_load_started(address, m_shown_address);
    if (!delay)
        return;
    m_load_progress_source = g_timeout_add(static_cast<guint>(delay->count()),
                                           G_SOURCE_FUNC(+[](gpointer data) -> gboolean {
                                               auto* window = static_cast<GtkWebWindow*>(data);
                                               window->m_load_progress_source = 0;
                                               window->show_load_progress();
                                               return G_SOURCE_REMOVE;
                                           }),
                                           this);
}

void GtkWebWindow::show_load_progress()
{
    if (!m_load_progress) {
        // A thin bar over the top edge of the page, which moves nothing of the page.
        static const bool styled = [] {
            GRefPtr<GtkCssProvider> css(gtk_css_provider_new());
            gtk_css_provider_load_from_data(
                css.get(),
                "progressbar.kavetta-load trough, progressbar.kavetta-load progress { min-height: 3px; border: none;"
                " border-radius: 0; } progressbar.kavetta-load trough { background: transparent; }"
                " progressbar.kavetta-load progress { background: #138c77; }",
                -1, nullptr);
            gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                                      GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
            return true;
        }();
        (void)styled;
        m_load_progress = gtk_progress_bar_new();
        gtk_style_context_add_class(gtk_widget_get_style_context(m_load_progress), "kavetta-load");
        gtk_widget_set_valign(m_load_progress, GTK_ALIGN_START);
        gtk_widget_set_no_show_all(m_load_progress, TRUE);
        gtk_overlay_add_overlay(GTK_OVERLAY(m_page_overlay), m_load_progress);
        gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(m_page_overlay), m_load_progress, TRUE);
    }
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(m_load_progress),
                                  webkit_web_view_get_estimated_load_progress(m_view));
    gtk_widget_show(m_load_progress);
}

void GtkWebWindow::stop_load_progress()
{
    if (m_load_progress_source) {
        g_source_remove(m_load_progress_source);
        m_load_progress_source = 0;
    }
    if (m_load_progress)
        gtk_widget_hide(m_load_progress);
}

void GtkWebWindow::on_load_progress(WebKitWebView* view, GParamSpec*, GtkWebWindow* self)
{
    if (self->m_load_progress && gtk_widget_get_visible(self->m_load_progress))
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(self->m_load_progress),
                                      webkit_web_view_get_estimated_load_progress(view));
}

GtkWidget* GtkWebWindow::add_download_row()
{
    if (!m_downloads) {
        m_downloads = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_box_pack_end(GTK_BOX(m_box), m_downloads, FALSE, FALSE, 0);
        gtk_widget_show(m_downloads);
    }
    GtkWidget* row = gtk_info_bar_new();
    GtkWidget* content = gtk_info_bar_get_content_area(GTK_INFO_BAR(row));
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    GtkWidget* bar = gtk_progress_bar_new();
    gtk_widget_set_hexpand(bar, TRUE);
    gtk_widget_set_valign(bar, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(content), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), bar, TRUE, TRUE, 0);
    GtkWidget* button = gtk_button_new();
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_action_area(GTK_INFO_BAR(row))), button);
    g_object_set_data(G_OBJECT(row), "kavetta-label", label);
    g_object_set_data(G_OBJECT(row), "kavetta-bar", bar);
    g_object_set_data(G_OBJECT(row), "kavetta-button", button);
    gtk_box_pack_start(GTK_BOX(m_downloads), row, FALSE, FALSE, 0);
    gtk_widget_show_all(row);
    return row;
}

void GtkWebWindow::set_download_row(GtkWidget* row, const DownloadIndication& indication)
{
    auto* label = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-label"));
    auto* bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-bar"));
    gtk_label_set_text(GTK_LABEL(label), indication.message.c_str());
    if (indication.action == DownloadIndication::Action::Close) {
        gtk_info_bar_set_message_type(GTK_INFO_BAR(row), GTK_MESSAGE_ERROR);
        gtk_widget_hide(bar);
    } else if (indication.fraction) {
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), *indication.fraction);
    } else {
        gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar));
    }
    gtk_button_set_label(GTK_BUTTON(download_row_button(row)), indication.action_label.c_str());
    g_object_set_data(G_OBJECT(row), "kavetta-action", GINT_TO_POINTER(static_cast<int>(indication.action)));
}

GtkWidget* GtkWebWindow::download_row_button(GtkWidget* row)
{
    return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-button"));
}

DownloadIndication::Action GtkWebWindow::download_row_action(GtkWidget* row)
{
    return static_cast<DownloadIndication::Action>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(row), "kavetta-action")));
}

void GtkWebWindow::start_loader_pictures()
{
    if (m_loader_picture_cancellable)
        return;
    m_loader_picture_cancellable = GRefPtr<GCancellable>(g_cancellable_new());
    // The page on screen is still right when the navigation starts, so a navigation that commits soon (a
    // normal start) takes no picture at all.
    take_loader_picture_later(first_loader_picture_milliseconds);
}

void GtkWebWindow::take_loader_picture_later(guint delay)
{
    m_loader_picture_source = g_timeout_add(delay, G_SOURCE_FUNC(+[](gpointer data) -> gboolean {
                                                auto* window = static_cast<GtkWebWindow*>(data);
                                                window->m_loader_picture_source = 0;
                                                window->take_loader_picture();
                                                return G_SOURCE_REMOVE;
                                            }),
                                            this);
}

void GtkWebWindow::stop_loader_pictures()
{
    if (m_loader_picture_cancellable) {
        g_cancellable_cancel(m_loader_picture_cancellable.get());
        m_loader_picture_cancellable.reset();
    }
    if (m_loader_picture_source) {
        g_source_remove(m_loader_picture_source);
        m_loader_picture_source = 0;
    }
    m_loader_picture.reset();
    if (m_loader_picture_area)
        gtk_widget_hide(m_loader_picture_area);
}

void GtkWebWindow::take_loader_picture()
{
    // The callback runs after a cancelled request too; the window may be gone by then, so it looks at
    // the window only when the request was not cancelled.
    webkit_web_view_get_snapshot(
        m_view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, m_loader_picture_cancellable.get(),
        [](GObject* view, GAsyncResult* result, gpointer data) {
            g_autoptr(GError) error = nullptr;
            GRefPtr<cairo_surface_t> picture(
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error));
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
                return;
            auto* self = static_cast<GtkWebWindow*>(data);
            if (!self->m_loader_picture_cancellable)
                return;
            if (picture) {
                // The picture comes in device pixels, marked as one pixel a unit; on a scaled screen it
                // would be drawn that many times too large.
                const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(view));
                cairo_surface_set_device_scale(picture.get(), scale, scale);
                self->m_loader_picture = std::move(picture);
                gtk_widget_show(self->m_loader_picture_area);
                gtk_widget_queue_draw(self->m_loader_picture_area);
            }
            self->take_loader_picture_later(loader_picture_milliseconds);
        },
        this);
}

gboolean GtkWebWindow::on_draw_loader_picture(GtkWidget*, cairo_t* cairo, GtkWebWindow* self)
{
    if (!self->m_loader_picture)
        return FALSE;
    cairo_set_source_surface(cairo, self->m_loader_picture.get(), 0, 0);
    cairo_paint(cairo);
    return TRUE;
}

void GtkWebWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                             GtkWebWindow* self)
{
    self->stop_loader_pictures();
    self->stop_load_progress();
    // The program ends a web process only for a page that stopped answering.
    self->m_options.on_web_process_ended(
        *self, reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ? WebProcessEnd::ByProgram : WebProcessEnd::Unexpected);
}

gboolean GtkWebWindow::on_print_requested(WebKitWebView*, WebKitPrintOperation*, GtkWebWindow*)
{
    // A frame's window.print() asks through its wrapper and never reaches WebKit's own print, which WebKit
    // would hold back while the page has any request in flight; one that does went round the wrapper and
    // has no caller to be decided by.
    return TRUE;
}

gboolean GtkWebWindow::on_page_message(WebKitWebView*, WebKitUserMessage* message, GtkWebWindow* self)
{
    const char* name = webkit_user_message_get_name(message);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    // WebKit delivers a page's messages in the order they were sent, and window.open asks for its window
    // in between, so the features string is known when the window is created.
    if (g_strcmp0(name, page_messages::open_started_message) == 0) {
        self->m_open_features = text_parameter(parameters);
        return TRUE;
    }
    if (g_strcmp0(name, page_messages::open_ended_message) == 0) {
        self->m_open_features.reset();
        return TRUE;
    }
    if (g_strcmp0(name, page_messages::print_message) == 0) {
        // The logic decides a frame's print by the address of the frame that called it; an empty one (the
        // print of a document the frame has left) is a print with no caller, which is refused. The print
        // operation is the menu's, with zero margins. A refused print is dropped: window.print() has no
        // failure to report to the page.
        const char* caller = text_parameter(parameters);
        (void)self->carry_out(
            self->m_options.on_page_print(*caller ? std::optional<std::string>(caller) : std::nullopt));
        return TRUE;
    }
    if (g_strcmp0(name, page_messages::command_message) != 0)
        return FALSE;
    // The message arrives on the view whose page sent it, so the check is that window's, and that of the
    // document that made the channel, as its web process has it: what the view shows now may be another.
    std::string command;
    double argument = NAN;
    const char* page_address = "";
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(page_messages::command_message_type))) {
        g_autoptr(GVariant) name = nullptr;
        g_variant_get(parameters, "(@ayd&s)", &name, &argument, &page_address);
        gsize length = 0;
        const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(name, &length, 1));
        command.assign(bytes ? bytes : "", length);
    }
    auto outcome = self->carry_out(self->m_options.on_page_command({ std::move(command), argument, page_address }));
    const std::string refusal = outcome ? std::string() : outcome.error().description;
    webkit_user_message_send_reply(
        message,
        webkit_user_message_new(
            page_messages::command_reply,
            g_variant_new("(b@ay)", outcome.has_value(),
                          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, refusal.data(), refusal.size(), 1))));
    return TRUE;
}

Result<void> GtkWebWindow::carry_out(const PageCommandAnswer& answer)
{
    switch (answer.action) {
    case PageCommandAnswer::Action::Print: return print();
    case PageCommandAnswer::Action::SetZoom: return set_zoom(answer.zoom_factor);
    case PageCommandAnswer::Action::Refuse: break;
    }
    return Error { answer.refusal_text };
}

gboolean GtkWebWindow::on_configure(GtkWidget* widget, GdkEventConfigure* event, GtkWebWindow* self)
{
    // Until the window manager has placed the mapped window, its position is a passing (0, 0).
    if (!gtk_widget_get_mapped(widget))
        return FALSE;
    // A move that a change of size (a maximise, say) follows before the move has settled is a change on
    // screen of its own: it is reported first, or the place where the window stood before the change of
    // size would be lost. Only places where the window stood at its settled size count, and only until
    // the size changes, so that no passing place within a change of size is ever reported.
    const std::pair size { event->width, event->height };
    if (size == self->m_settled_size) {
        if (auto position = self->outer_position())
            self->m_moved_to = position.value();
    } else {
        if (self->m_settle_source && self->m_moved_to && self->m_moved_to != self->m_last_position) {
            self->m_last_position = self->m_moved_to;
            self->emit(WindowMoved { *self->m_moved_to });
        }
        self->m_moved_to.reset();
    }
    self->m_configured_size = size;
    // One change on screen (a maximise, a move by the window manager) comes as a burst of configure
    // events with passing positions; the window's move and resize are reported once the burst is over.
    if (self->m_settle_source)
        g_source_remove(self->m_settle_source);
    self->m_settle_source = g_timeout_add(settle_milliseconds, G_SOURCE_FUNC(+[](gpointer data) -> gboolean {
                                              auto* window = static_cast<GtkWebWindow*>(data);
                                              window->m_settle_source = 0;
                                              window->report_geometry();
                                              return G_SOURCE_REMOVE;
                                          }),
                                          self);
    return FALSE;
}

void GtkWebWindow::flush_geometry()
{
    if (!m_settle_source)
        return;
    g_source_remove(m_settle_source);
    m_settle_source = 0;
    report_geometry();
}

void GtkWebWindow::report_geometry()
{
    m_moved_to.reset();
    m_settled_size = m_configured_size;
    if (auto position = outer_position(); position && position.value() != m_last_position) {
        m_last_position = position.value();
        emit(WindowMoved { position.value() });
    }
    if (auto size = inner_size(); size && size.value() != m_last_size) {
        m_last_size = size.value();
        emit(WindowResized { size.value() });
    }
}

gboolean GtkWebWindow::on_delete(GtkWidget*, GdkEvent*, GtkWebWindow* self)
{
    self->flush_geometry();
    self->emit(WindowCloseRequested {});
    return FALSE;
}

void GtkWebWindow::on_destroy(GtkWidget*, GtkWebWindow* self)
{
    self->m_shell.forget_window(self);
}

void GtkWebWindow::emit(const WindowEvent& event)
{
    if (m_subscriber)
        m_subscriber(event);
}

void GtkWebWindow::subscribe(std::function<void(const WindowEvent&)> handler)
{
    m_subscriber = std::move(handler);
}

int GtkWebWindow::scale() const
{
    return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(m_window)));
}

Result<void> GtkWebWindow::show()
{
    gtk_widget_show_all(GTK_WIDGET(m_window));
    return {};
}

Result<void> GtkWebWindow::unminimize()
{
    gtk_window_deiconify(m_window);
    return {};
}

Result<void> GtkWebWindow::focus()
{
    guint32 timestamp = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    // A request that comes from another process carries no user event; the server's time lets the
    // window manager honour it.
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
    if (window && GDK_IS_X11_WINDOW(window))
        timestamp = gdk_x11_get_server_time(window);
#endif
    gtk_window_present_with_time(m_window, timestamp);
    return {};
}

Result<void> GtkWebWindow::set_title(std::string_view title)
{
    gtk_window_set_title(m_window, std::string(title).c_str());
    return {};
}

Result<void> GtkWebWindow::set_outer_position(PhysicalPosition position)
{
    gtk_window_move(m_window, to_logical(position.x, scale()), to_logical(position.y, scale()));
    return {};
}

Result<void> GtkWebWindow::set_content_size(PhysicalSize size)
{
    int width = std::max(1, to_logical(size.width, scale()));
    int height = std::max(1, to_logical(size.height, scale()));
    if (gtk_widget_get_realized(GTK_WIDGET(m_window)))
        gtk_window_resize(m_window, width, height);
    else
        gtk_window_set_default_size(m_window, width, height);
    return {};
}

Result<void> GtkWebWindow::maximize()
{
    gtk_window_maximize(m_window);
    return {};
}

Result<bool> GtkWebWindow::is_focused() const
{
    return static_cast<bool>(gtk_window_is_active(m_window));
}

Result<bool> GtkWebWindow::is_maximized() const
{
    return static_cast<bool>(gtk_window_is_maximized(m_window));
}

Result<bool> GtkWebWindow::is_minimized() const
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
    if (!window)
        return false;
    return (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

Result<bool> GtkWebWindow::is_decorated() const
{
    return static_cast<bool>(gtk_window_get_decorated(m_window));
}

Result<bool> GtkWebWindow::is_resizable() const
{
    return static_cast<bool>(gtk_window_get_resizable(m_window));
}

Result<GdkRectangle> GtkWebWindow::frame() const
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
    if (!window)
        return not_realized();
    GdkRectangle frame;
    gdk_window_get_frame_extents(window, &frame);
    return frame;
}

Result<PhysicalPosition> GtkWebWindow::outer_position() const
{
    auto frame = this->frame();
    if (!frame)
        return frame.error();
    return PhysicalPosition { frame->x * scale(), frame->y * scale() };
}

Result<PhysicalSize> GtkWebWindow::inner_size() const
{
    int width = 0;
    int height = 0;
    gtk_window_get_size(m_window, &width, &height);
    return PhysicalSize { to_physical(width, scale()), to_physical(height, scale()) };
}

bool GtkWebWindow::reports_position() const
{
    // Only an X server tells a client where its window is; on Wayland every position reads as (0, 0).
#ifdef GDK_WINDOWING_X11
    return GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(m_window)));
#else
    return false;
#endif
}

std::string GtkWebWindow::address() const
{
    const char* uri = webkit_web_view_get_uri(m_view);
    return uri ? uri : "";
}

Result<void> GtkWebWindow::evaluate_script(std::string_view script)
{
    webkit_web_view_evaluate_javascript(m_view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return {};
}

Result<void> GtkWebWindow::reload()
{
    webkit_web_view_reload(m_view);
    return {};
}

Result<void> GtkWebWindow::load(std::string_view url)
{
    webkit_web_view_load_uri(m_view, std::string(url).c_str());
    return {};
}

Result<void> GtkWebWindow::print()
{
    // The dialog runs the main loop until it closes, in which more requests to print can come; a second
    // dialog over the first would pile up behind it.
    if (m_print_dialog_open)
        return Error { "a print dialog is already open in this window" };
    GRefPtr<GtkPageSetup> page_setup(gtk_page_setup_new());
    gtk_page_setup_set_top_margin(page_setup.get(), 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_bottom_margin(page_setup.get(), 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_left_margin(page_setup.get(), 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_right_margin(page_setup.get(), 0, GTK_UNIT_POINTS);
    GRefPtr<WebKitPrintOperation> operation(webkit_print_operation_new(m_view));
    webkit_print_operation_set_page_setup(operation.get(), page_setup.get());
    m_print_dialog_open = true;
    // The window may be closed while its dialog is open, this object with it.
    std::weak_ptr<void> alive = m_lifetime;
    webkit_print_operation_run_dialog(operation.get(), m_window);
    if (!alive.expired())
        m_print_dialog_open = false;
    return {};
}

Result<void> GtkWebWindow::set_zoom(double factor)
{
    webkit_web_view_set_zoom_level(m_view, factor);
    return {};
}

Result<double> GtkWebWindow::zoom() const
{
    return webkit_web_view_get_zoom_level(m_view);
}

Result<void> GtkWebWindow::reload_bypassing_cache()
{
    webkit_web_view_reload_bypass_cache(m_view);
    return {};
}

void GtkWebWindow::paint_background(bool local_page)
{
    constexpr GdkRGBA page_default { 1, 1, 1, 1 };
    const GdkRGBA own { m_options.background.red / 255.0, m_options.background.green / 255.0,
                        m_options.background.blue / 255.0, m_options.background.alpha / 255.0 };
    webkit_web_view_set_background_color(m_view, local_page ? &own : &page_default);
}

GtkWidget* GtkWebWindow::build_find_bar()
{
    m_find_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(m_find_bar), 4);
    m_find_entry = gtk_search_entry_new();
    gtk_entry_set_width_chars(GTK_ENTRY(m_find_entry), 30);
    m_find_label = gtk_label_new("");
    GtkWidget* previous = gtk_button_new_from_icon_name("go-up-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(previous, "Previous match");
    GtkWidget* next = gtk_button_new_from_icon_name("go-down-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(next, "Next match");
    GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(close, "Close the find bar");
    gtk_button_set_relief(GTK_BUTTON(close), GTK_RELIEF_NONE);
    gtk_box_pack_start(GTK_BOX(m_find_bar), m_find_entry, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(m_find_bar), previous, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(m_find_bar), next, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(m_find_bar), m_find_label, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(m_find_bar), close, FALSE, FALSE, 0);
    gtk_widget_show_all(m_find_bar);
    // Shown by the find command only, not by the window's show_all.
    gtk_widget_set_no_show_all(m_find_bar, TRUE);
    gtk_widget_hide(m_find_bar);

    g_signal_connect(m_find_entry, "search-changed",
                     G_CALLBACK(+[](GtkSearchEntry*, GtkWebWindow* self) { self->search(FindStep::Start); }), this);
    g_signal_connect(m_find_entry, "activate",
                     G_CALLBACK(+[](GtkEntry*, GtkWebWindow* self) { self->search(FindStep::Next); }), this);
    g_signal_connect(m_find_entry, "stop-search",
                     G_CALLBACK(+[](GtkSearchEntry*, GtkWebWindow* self) { self->close_find_bar(); }), this);
    // Shift+Enter goes back, as in browsers' find bars; the entry's own Enter goes on.
    g_signal_connect(m_find_entry, "key-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, GtkWebWindow* self) -> gboolean {
                         const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
                         if (!enter || !(event->state & GDK_SHIFT_MASK))
                             return FALSE;
                         self->search(FindStep::Previous);
                         return TRUE;
                     }),
                     this);
    g_signal_connect(previous, "clicked",
                     G_CALLBACK(+[](GtkButton*, GtkWebWindow* self) { self->search(FindStep::Previous); }), this);
    g_signal_connect(next, "clicked", G_CALLBACK(+[](GtkButton*, GtkWebWindow* self) { self->search(FindStep::Next); }),
                     this);
    g_signal_connect(close, "clicked", G_CALLBACK(+[](GtkButton*, GtkWebWindow* self) { self->close_find_bar(); }),
                     this);
    return m_find_bar;
}

Result<void> GtkWebWindow::find(FindStep step)
{
    const bool was_open = gtk_widget_get_visible(m_find_bar);
    gtk_widget_show(m_find_bar);
    if (step == FindStep::Start || !was_open) {
        gtk_widget_grab_focus(m_find_entry);
        gtk_editable_select_region(GTK_EDITABLE(m_find_entry), 0, -1);
    }
    // The bar opens on the text of the last search, selected so that typing replaces it. Opening it
    // searches nothing: the web view would select the match it finds and take the desktop's selection,
    // and the bar's text with it. A step searches, from the start when the bar has just opened.
    if (step != FindStep::Start)
        search(was_open ? step : FindStep::Start);
    return {};
}

void GtkWebWindow::search(FindStep step)
{
    WebKitFindController* finder = webkit_web_view_get_find_controller(m_view);
    const char* text = gtk_entry_get_text(GTK_ENTRY(m_find_entry));
    if (!text || !*text) {
        webkit_find_controller_search_finish(finder);
        show_find_status(FindStep::Start, std::nullopt);
        return;
    }
    // A step before the count of a new text has come is taken as part of that new search.
    if (step != FindStep::Start && m_find_count) {
        if (step == FindStep::Next)
            webkit_find_controller_search_next(finder);
        else
            webkit_find_controller_search_previous(finder);
        show_find_status(step, m_find_count);
        return;
    }
    constexpr guint options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
    m_find_count.reset();
    m_find_pending = FindStep::Start;
    webkit_find_controller_search(finder, text, options, G_MAXUINT);
    webkit_find_controller_count_matches(finder, text, options, G_MAXUINT);
}

void GtkWebWindow::on_counted_matches(WebKitFindController*, guint count, GtkWebWindow* self)
{
    // A search ended by closing the bar may still report its count.
    if (!gtk_widget_get_visible(self->m_find_bar))
        return;
    self->m_find_count = count;
    self->show_find_status(self->m_find_pending, count);
}

void GtkWebWindow::show_find_status(FindStep step, std::optional<unsigned> count)
{
    FindStatus status = m_options.on_find_status ? m_options.on_find_status(step, m_find_current, count)
                                                 : FindStatus {};
    m_find_current = status.current;
    gtk_label_set_text(GTK_LABEL(m_find_label), status.text.c_str());
}

void GtkWebWindow::close_find_bar()
{
    webkit_find_controller_search_finish(webkit_web_view_get_find_controller(m_view));
    m_find_count.reset();
    m_find_current = 0;
    // The focus moves before the bar goes: GTK leaves a window whose focused widget was hidden with none.
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
    gtk_widget_hide(m_find_bar);
}

gboolean GtkWebWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, GtkWebWindow* self)
{
    // Full screen is the page's alone, whether F11, the menu or the page itself asked for it.
    if ((event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) && self->m_menu_bar)
        gtk_widget_set_visible(self->m_menu_bar, !(event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN));
    return FALSE;
}

gboolean GtkWebWindow::on_key_press(GtkWidget* widget, GdkEventKey* event, GtkWebWindow* self)
{
    // Escape leaves the window's full screen, unless a page shows an element full screen: the web view
    // ends that itself. The modifiers that never change a key's meaning are let through.
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (event->keyval != GDK_KEY_Escape || modifiers != 0 || self->m_page_full_screen)
        return FALSE;
    GdkWindow* surface = gtk_widget_get_window(widget);
    if (!surface || !(gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN))
        return FALSE;
    gtk_window_unfullscreen(self->m_window);
    return TRUE;
}

gboolean GtkWebWindow::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                       GtkWebWindow* self)
{
    LinkMenu offer;
    const char* link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
    if (link && self->m_options.on_link_menu)
        offer = self->m_options.on_link_menu(link);
    // The items are looked at from the end, so that removing one leaves the positions still to come.
    GList* items = webkit_context_menu_get_items(menu);
    std::optional<guint> open_link_position;
    for (guint position = g_list_length(items); position-- > 0;) {
        auto* item = static_cast<WebKitContextMenuItem*>(g_list_nth_data(items, position));
        switch (webkit_context_menu_item_get_stock_action(item)) {
        case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT: webkit_context_menu_remove(menu, item); break;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
            if (!offer.open_in_new_window) {
                webkit_context_menu_remove(menu, item);
                break;
            }
            g_signal_connect(webkit_context_menu_item_get_gaction(item), "activate",
                             G_CALLBACK(+[](GAction*, GVariant*, GtkWebWindow* self) {
                                 self->m_shell.note_user_action();
                                 self->m_new_window_chosen_at = g_get_monotonic_time();
                             }),
                             self);
            break;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK: open_link_position = position; break;
        default: break;
        }
        items = webkit_context_menu_get_items(menu);
    }
    if (offer.open_in_browser) {
        GRefPtr<GSimpleAction> action(g_simple_action_new("open-link-in-browser", G_VARIANT_TYPE_STRING));
        g_signal_connect(action.get(), "activate",
                         G_CALLBACK(+[](GSimpleAction*, GVariant* target, GtkWebWindow* self) {
                             if (self->m_options.on_open_in_browser)
                                 self->m_options.on_open_in_browser(g_variant_get_string(target, nullptr));
                         }),
                         self);
        WebKitContextMenuItem* item = webkit_context_menu_item_new_from_gaction(
            G_ACTION(action.get()), "Open Link in Browser", g_variant_new_string(link));
        webkit_context_menu_insert(menu, item, open_link_position ? static_cast<gint>(*open_link_position + 1) : 0);
    }
    return FALSE;
}

gboolean GtkWebWindow::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, GtkWebWindow* self)
{
    // WebKit asks again when a page requests a permission it was granted at start; the answer is the
    // logic's, for the page the view shows. Nothing is ever asked of the user.
    const char* page = webkit_web_view_get_uri(view);
    const bool notification = WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request);
    if (notification && self->m_options.on_notification_request
        && self->m_options.on_notification_request(page ? page : ""))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

gboolean GtkWebWindow::on_show_notification(WebKitWebView* view, WebKitNotification* notification, GtkWebWindow*)
{
    // The web view shows the notification on the desktop itself and tells the page of a click; the
    // window that the page is in comes forward with it. A notification may outlive its window, so the
    // click finds the window through its view, which forgets the window when the window ends.
    g_signal_connect_object(notification, "clicked", G_CALLBACK(+[](WebKitNotification*, WebKitWebView* view) {
                                auto* self = static_cast<GtkWebWindow*>(g_object_get_data(G_OBJECT(view), window_key));
                                if (!self)
                                    return;
                                (void)self->unminimize();
                                (void)self->focus();
                            }),
                            view, GConnectFlags {});
    return FALSE;
}

} // namespace kavetta::platform::gtk
