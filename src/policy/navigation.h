#pragma once

#include "base/url.h"
#include "platform/page_loads.h"
#include "platform/shell.h"
#include "policy/sites.h"
#include "policy/user_actions.h"

#include <optional>
#include <string_view>

namespace kavetta::policy {

// Which kind of window a web view belongs to; fixed when the window is built.
enum class WindowKind {
    Main,  // the window labelled "main"
    PopUp, // a pop-up page window, labelled "page-N"
};

// True when the address's origin is that of the primary or the alternate site address; path, query and
// fragment play no part.
bool is_site_origin(const Sites& sites, const base::Url& address);

// True for the application's own pages, served under the private scheme at app://localhost.
bool is_local_page(const base::Url& address);

// What a navigation is decided against besides itself, all of it owned by the caller.
struct NavigationSurroundings {
    const Sites& sites;
    // The presses spent on new windows and hand-offs so far.
    const UserActions& presses;
    // Whether every page the pop-up windows show is a site's or the application's (see
    // shows_site_or_local_page). A page of another origin in a pop-up can send the main window anywhere
    // through window.opener, and the web view does not say which page started a navigation: only while
    // no such page is shown is a navigation the site's own.
    bool only_site_pages_in_pop_ups;
};

// Whether the top frame may stay on the page it has just shown. The web view does not say which frame a
// navigation is for, and a site's frames may show an inline document (about:srcdoc), so the main window
// lets that address through; as its own page, which a page of another origin in a pop-up can send it to
// through window.opener, the main window shows an empty document: it goes back to the page before.
bool top_page_may_stay(WindowKind window, const base::Url& address);

// Whether a window may show the address itself, by how its navigation there starts: the sites' pages,
// the application's (in the main window only when the program takes it there), the documents of a site,
// and in a pop-up any other HTTPS page besides.
bool window_may_show(const Sites& sites, WindowKind window, platform::NavigationStart start, const base::Url& address);

// What a window does with a navigation: go or stay, and what is carried out besides.
struct NavigationDecision {
    bool allow = false;
    // An address the window may not show but the system can open, for a press not spent before: it is
    // handed off, and the press spent.
    std::optional<base::Url> hand_off;
    // The site's "moved=1" signal taken by the main window on the primary site: the moved marker is
    // written.
    bool record_move = false;
};

// Whether a web view may go to the address or must stay where it is. The main window goes to the
// program's own pages only when the program takes it there, and so do the pop-ups while one of them
// shows a page of another origin. Addresses the window may not show but the
// system can open are handed off first, when the user started the navigation (a server's redirect of it
// included) and the press has not been spent on another window or hand-off; on the primary site, the
// main window also takes the site's "moved=1" signal.
NavigationDecision navigation_decision(const NavigationSurroundings& surroundings, WindowKind window,
                                       platform::NavigationStart start, platform::UserAction action,
                                       const base::Url& address);

// The decision for a navigation about to start in a web view that does not say whether it asks to be
// downloaded (a link with a download attribute, a page's own file export): what navigation_decision
// allows, and "data" addresses besides, which hold their content themselves. Such a view turns an
// allowed navigation that asks to be downloaded into a download before any response arrives; every
// other data: navigation is refused when its response comes (decide_response), so a data: page is still
// never shown.
NavigationDecision navigation_start_decision(const NavigationSurroundings& surroundings, WindowKind window,
                                             platform::NavigationStart start, platform::UserAction action,
                                             const base::Url& address);

// Whether a window's shown address, as the window reports it, is a page of a site or of the application;
// an empty window, or one whose address does not parse, shows neither.
bool shows_site_or_local_page(const Sites& sites, std::string_view shown_address);

// A response the view cannot show becomes a download; the response of a "data" address, and one with no
// content (HTTP status 204 or 205), is refused. `address` is the response's own address, parsed; the
// rest is read from the record as the web view tells it, so that what a new rule needs of a response
// reaches it by a field of the record.
platform::ResponseHandling decide_response(const base::Url& address, const platform::Response& response);

} // namespace kavetta::policy
