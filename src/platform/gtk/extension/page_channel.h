#pragma once

// The page channel window.webkit.messageHandlers.kavetta.postMessage({command, args}) of a page's top
// frame: its messages reach the web view that shows the page, and their answers settle the promise the
// call returned.

#include <string>
#include <webkit2/webkit-web-extension.h>

namespace kavetta::platform::gtk::extension {

// What a page's command fails with when the application gave it no answer; told once, at the start.
void set_unanswered_command_text(std::string text);

// Defines the channel in the frame's document; run before any script of the page.
void install_page_channel(JSCContext* context, WebKitWebPage* page, WebKitFrame* frame);

} // namespace kavetta::platform::gtk::extension
