#pragma once

// The page channel window.webkit.messageHandlers.kavetta.postMessage({command, args}) of a page's top
// frame: its messages reach the web view that shows the page, and their answers settle the promise the
// call returned.

#include <webkit2/webkit-web-extension.h>

namespace kavetta::platform::gtk::extension {

// Defines the channel in the frame's document; run before any script of the page.
void install_page_channel(JSCContext* context, WebKitWebPage* page, WebKitFrame* frame);

} // namespace kavetta::platform::gtk::extension
