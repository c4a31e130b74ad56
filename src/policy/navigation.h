#pragma once

#include "app/app.h"
#include "platform/shell.h"
#include "policy/url.h"

namespace kavetta {

// Which kind of window a web view belongs to; fixed when the window is built.
enum class WindowKind {
    Main,  // the window labelled "main"
    PopUp, // a pop-up page window, labelled "page-N"
};

// True when the address's origin is that of the primary or the alternate site address; path, query and
// fragment play no part.
bool is_site_origin(const Url& address);

// Whether a web view may go to the address (true) or must stay where it is (false). Addresses the
// window may not show but the system can open are handed off first, unless a page started the
// navigation without the user (a frame's load among them); on the primary site, the main window also
// takes the site's "moved=1" signal.
bool decide_navigation(App& app, WindowKind window, platform::NavigationStart start, const Url& address);

} // namespace kavetta
