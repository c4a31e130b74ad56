#pragma once

#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

// Whether the web engine would draw with the processor: Mesa is told to, or no GPU render node under
// `dri_directory` can be opened.
bool renders_in_software(const char* dri_directory = "/dev/dri");

// The web content runs in WebKit's sandbox, and a certificate error fails the load: no host ever gets
// an exception.
void configure_web_context(WebKitWebContext* context);

// Pages get nothing beyond the bridge object and the page channel: no developer tools, no access to
// local files, no clipboard.
void configure_web_view_settings(WebKitSettings* settings);

} // namespace kavetta::platform::gtk
