#include "platform/gtk/gtk_web_window.h"

#include "platform/gtk/gtk_shell.h"
#include <utility>

namespace kavetta::platform::gtk {

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     WebWindow* self)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response_decision));
        WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
        // WebKit's own handling drops a response it cannot show unless it declares itself an attachment.
        switch (self->events().response_arrived({
            .address = uri ? uri : "",
            .status = webkit_uri_response_get_status_code(response),
            .view_can_show = webkit_response_policy_decision_is_mime_type_supported(response_decision) != FALSE,
        })) {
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
    if (uri && is_opened_apart(action)) {
        webkit_policy_decision_ignore(decision);
        self->events().link_opened_apart(uri, self->m_keys->last_press());
        return TRUE;
    }
    const char* method = webkit_uri_request_get_http_method(webkit_navigation_action_get_request(action));
    NavigationStart start = self->navigation_start(action, uri);
    UserAction user_action = start == NavigationStart::User ? self->m_keys->last_press() : 0;
    if (uri
        && self->events().navigation_requested(
            { .address = uri,
              .asks_address_alone = !method || g_str_equal(method, "GET"),
              .sends_form_of_page = webkit_navigation_action_get_navigation_type(action)
                  == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED,
              .start = start,
              .user_action = user_action }))
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    return TRUE;
}

bool WebWindow::is_opened_apart(WebKitNavigationAction* action)
{
    // WebKit follows a link clicked with the middle button or with Control held in the frame it is in, as
    // any other click; browsers open it apart from the page instead.
    return webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
        && webkit_navigation_action_is_user_gesture(action)
        && (webkit_navigation_action_get_mouse_button(action) == GDK_BUTTON_MIDDLE
            || (webkit_navigation_action_get_modifiers(action) & GDK_CONTROL_MASK));
}

NavigationStart WebWindow::navigation_start(WebKitNavigationAction* action, const char* uri)
{
    // WebKit says neither which frame navigates nor who asked, but for the user's activation, which a
    // server's redirect keeps from the navigation it redirects, and for the kind of navigation: a page
    // of another window can set this one's location, but cannot reload it or move it through its
    // history. The program's own load is the first navigation the view asks about for the address it
    // was told to load.
    const bool program_load = !m_program_load.empty() && uri && m_program_load == uri;
    if (program_load)
        m_program_load.clear();
    switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return NavigationStart::Program;
    default: break;
    }
    if (program_load)
        return NavigationStart::Program;
    return webkit_navigation_action_is_user_gesture(action) ? NavigationStart::User : NavigationStart::Page;
}

GtkWidget* WebWindow::on_create(WebKitWebView* view, WebKitNavigationAction* action, WebWindow* self)
{
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const char* opener = webkit_web_view_get_uri(view);
    auto response = self->events().new_window_requested({
        .target = uri && *uri ? uri : "about:blank",
        .user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE,
        .last_user_action = self->m_keys->last_press(),
        .opener_address = opener ? opener : "",
        .configuration = std::make_shared<WebViewConfiguration>(WebViewConfiguration {
            .opener = GRefPtr<WebKitWebView>::ref(view),
        }),
    });
    if (response.kind != NewWindowResponse::Kind::Create || !response.window)
        return nullptr;
    return GTK_WIDGET(static_cast<WebWindow*>(response.window)->web_view());
}

void WebWindow::on_close(WebKitWebView*, WebWindow* self)
{
    // The program never tries to close a view itself, so WebKit asks only for a page's window.close(); a
    // window no page may close stays as it is. The last window's close ends the run, and so asks first
    // as the user's own close of it does, when the session lets the page ask; the window stays meanwhile.
    if (!self->m_options.page_may_close)
        return;
    if (self->m_shell.would_ask_before_closing(*self)) {
        if (self->events().page_close_may_ask(self->m_keys->last_press()))
            (void)self->m_shell.asks_before_closing(*self);
        return;
    }
    gtk_widget_destroy(GTK_WIDGET(self->m_window));
}

} // namespace kavetta::platform::gtk
