#include "platform/gtk/gtk_web_window.h"

namespace kavetta::platform::gtk {

gboolean WebWindow::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, WebWindow* self)
{
    // WebKit asks again when a page requests a permission it was granted at start; the answer is the
    // logic's, for the page the view shows. Nothing is ever asked of the user.
    const char* page = webkit_web_view_get_uri(view);
    const bool notification = WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request);
    if (notification && self->events().notification_requested(page ? page : ""))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

gboolean WebWindow::on_show_notification(WebKitWebView* view, WebKitNotification* notification, WebWindow*)
{
    // The web view shows the notification on the desktop itself and tells the page of a click; the
    // window that the page is in comes forward with it. A notification may outlive its window, so the
    // click finds the window through its view, which forgets the window when the window ends.
    g_signal_connect_object(notification, "clicked", G_CALLBACK(+[](WebKitNotification*, WebKitWebView* view) {
                                auto* self = static_cast<WebWindow*>(g_object_get_data(G_OBJECT(view), window_key));
                                if (!self)
                                    return;
                                (void)self->unminimize();
                                (void)self->focus();
                            }),
                            view, GConnectFlags {});
    return FALSE;
}

} // namespace kavetta::platform::gtk
