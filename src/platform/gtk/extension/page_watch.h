#pragma once

// The program's watch of each frame, in a script world of its own that shares the document but none of the
// page's scripts: where the focus is, and the form the frame sent last, which the top frame can be asked
// to send again.

#include <webkit2/webkit-web-extension.h>

namespace kavetta::platform::gtk::extension {

void install_page_watch(WebKitWebPage* page, WebKitFrame* frame);

// Sends again the form the page's top frame sent last to the address whose sending failed, as it was
// sent; false when the frame no longer holds that form.
bool resend_form(WebKitWebPage* page, const char* address);

// The watch of the page's sign-in forms (extension/sign_in_forms.h), in the same script world, from the
// page's creation; and the fill of its top frame's sign-in form at the user's press.
void watch_sign_ins(WebKitWebPage* page);
void fill_sign_in(WebKitWebPage* page, GVariant* parameters);

} // namespace kavetta::platform::gtk::extension
