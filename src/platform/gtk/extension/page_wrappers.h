#pragma once

// The page's own functions that the program puts a wrapper in place of, in every frame: window.open, which
// tells the features string of each call, print(), which asks with the calling frame's address, and
// Notification.requestPermission(), which answers with the permission the frame already has.

#include <glib.h>
#include <webkit2/webkit-web-extension.h>

namespace kavetta::platform::gtk::extension {

void install_open_wrapper(JSCContext* context, guint64 page_id);
void install_print_wrapper(JSCContext* context, WebKitWebPage* page, WebKitFrame* frame);
void install_notification_answer(JSCContext* context);

} // namespace kavetta::platform::gtk::extension
