#pragma once

#include "platform/gtk/gref_ptr.h"

#include <webkit2/webkit-web-extension.h>

namespace kavetta::platform::gtk::extension {

// The web process's side of the offers to keep and to fill the site's sign-ins. It reads the page's forms
// in `world`, the program's own script world, which shares the document but none of the page's scripts,
// and tells the application of the sign-ins its top frame sends and of the sign-in forms its top frame's
// documents show. Which page is a site's is the application's to decide; the extension tells of every
// page's top frame and of no frame inside it.
// `top_frame` finds the page's top frame, which the page keeps from its first document on.
using TopFrame = GRefPtr<WebKitFrame> (*)(WebKitWebPage* page);
void watch_sign_in_forms(WebKitWebPage* page, WebKitScriptWorld* world, TopFrame top_frame);

// The application's fill message (page_messages::fill_message), at the user's press: fills the sign-in
// form of the top frame's document as if the user had typed into it, when that document is still the one
// the message names. Nothing is given to any other document.
void fill_sign_in_form(WebKitFrame* top_frame, WebKitScriptWorld* world, GVariant* parameters);

} // namespace kavetta::platform::gtk::extension
