#pragma once

// What the extension's scripts share: the page of an id, the running of an installer script, and the
// document that a function of the application's was made for.

#include <glib.h>
#include <optional>
#include <string>
#include <webkit2/webkit-web-extension.h>

namespace kavetta::platform::gtk::extension {

// The page of the id in this web process, if it is still there.
WebKitWebPage* page_of(guint64 page_id);

// Runs an installer script, a function of one argument, with the application's function for it (or of
// none, without one); what the installer returns is of no use, and an exception it throws never reaches
// the page.
void run_installer(JSCContext* context, const char* script, JSCValue* argument);

// The frame of the document whose script a function of the application's was made for, as the function's
// own data.
struct DocumentFrame {
    guint64 page_id;
    GWeakRef frame;
};

DocumentFrame* new_document_frame(WebKitWebPage* page, WebKitFrame* frame);
void free_document_frame(gpointer data);

// The address of the document a function was made for, as the web process knows it, which no page
// script can change; none when the call comes from another document than the one its frame shows now. A
// page can keep a function of a document its frame has since left (a window's first, empty document, or
// its own child frame's), then send that frame to another address: the function is not the new
// document's.
std::optional<std::string> calling_document_address(const DocumentFrame& document);

} // namespace kavetta::platform::gtk::extension
