#include "policy/navigation.h"

#include "platform/local_content.h"
#include "policy/hand_off.h"

#include <algorithm>

namespace kavetta::policy {

namespace {

// The site's signal that this installation has moved to the primary address for good.
bool carries_moved_signal(const base::Url& address)
{
    auto query = address.query();
    if (!query)
        return false;
    auto pairs = base::form_urlencoded_parse(*query);
    return std::any_of(pairs.begin(), pairs.end(),
                       [](const auto& pair) { return pair.first == "moved" && pair.second == "1"; });
}

// The "blob" and "about" documents the main window may show: those of a site. A blob carries the origin of
// the page that made it. An about:srcdoc frame is its holder's, and every page the main window shows is
// a site's or the application's. An about:blank document takes the origin of whichever page sent the
// window there, a page of another origin in a pop-up among them, which the web view does not say; a
// frame sent there stays on the empty document it started with.
bool main_window_may_show_document(const Sites& sites, const base::Url& address)
{
    if (address.scheme() == "blob")
        return is_site_origin(sites, address);
    return address.href() == "about:srcdoc";
}

} // namespace

bool window_may_show(const Sites& sites, WindowKind window, platform::NavigationStart start, const base::Url& address)
{
    if (is_site_page(sites.primary_origin, address) || is_site_page(sites.alternate_origin, address))
        return true;
    // The local pages are served under the private scheme alone: an "app.localhost" address over the web
    // reaches whatever listens on the loopback, never this program. The main window shows them when the
    // program opens them (its first page, Reload, the loader's retry block after repeated crashes): a
    // page of another origin in a pop-up that sent it there would replace the site's page, and what the
    // user typed in it, with the program's own word that the site cannot be reached.
    if (is_local_page(address))
        return window == WindowKind::PopUp || start == platform::NavigationStart::Program;
    if (address.scheme() == "about" || address.scheme() == "blob")
        return window == WindowKind::PopUp || main_window_may_show_document(sites, address);
    // Pop-up page windows may also show any other HTTPS page; the main window stays on the sites.
    return window == WindowKind::PopUp && address.scheme() == "https";
}

bool is_site_origin(const Sites& sites, const base::Url& address)
{
    base::Origin origin = address.origin();
    return origin == sites.primary_origin || origin == sites.alternate_origin;
}

bool is_local_page(const base::Url& address)
{
    return address.scheme() == platform::local_scheme && address.host() == platform::local_host;
}

bool shows_site_or_local_page(const Sites& sites, std::string_view shown_address)
{
    auto shown = base::Url::parse(shown_address);
    return shown && (is_site_origin(sites, *shown) || is_local_page(*shown));
}

NavigationDecision navigation_decision(const NavigationSurroundings& surroundings, WindowKind window,
                                       platform::NavigationStart start, platform::UserAction action,
                                       const base::Url& address)
{
    const Sites& sites = surroundings.sites;
    NavigationDecision decision;
    decision.record_move = window == WindowKind::Main && address.origin() == sites.primary_origin
        && carries_moved_signal(address) && surroundings.only_site_pages_in_pop_ups;
    decision.allow = window_may_show(sites, window, start, address);
    // While a pop-up shows a page of another origin, which may be the page that navigates, the pop-ups
    // too go to the program's own pages only at the program's word: that page would otherwise frame the
    // loader's word that the site cannot be reached, or send its own window there, and tell it in the
    // program's voice. (The web view does not say which page asks, as for the moved signal.)
    if (window == WindowKind::PopUp && is_local_page(address) && start != platform::NavigationStart::Program
        && !surroundings.only_site_pages_in_pop_ups)
        decision.allow = false;
    // A frame that loads an address of another site, or is sent there by a script, would otherwise
    // open the browser on every view of its page; only what the user started is handed off, once for
    // each press. The web view cannot tell such a frame from a script that sends the top frame away, so
    // that goes unseen too.
    if (!decision.allow && start == platform::NavigationStart::User && can_hand_off(address)
        && surroundings.presses.is_unspent(action))
        decision.hand_off = address;
    return decision;
}

bool top_page_may_stay(WindowKind window, const base::Url& address)
{
    return window == WindowKind::PopUp || address.href() != "about:srcdoc";
}

NavigationDecision navigation_start_decision(const NavigationSurroundings& surroundings, WindowKind window,
                                             platform::NavigationStart start, platform::UserAction action,
                                             const base::Url& address)
{
    NavigationDecision decision = navigation_decision(surroundings, window, start, action, address);
    // Nothing is handed off for a data: address, so allowing one after the decision changes nothing else.
    decision.allow = decision.allow || address.scheme() == "data";
    return decision;
}

platform::ResponseHandling decide_response(const base::Url& address, const platform::Response& response)
{
    using platform::ResponseHandling;
    if (address.scheme() == "data")
        return ResponseHandling::Refuse;
    // "No content" answers a request that only tells the server something: there is no file to save,
    // and the page that asked stays, whatever type the answer names.
    if (response.status == 204 || response.status == 205)
        return ResponseHandling::Refuse;
    return response.view_can_show ? ResponseHandling::Open : ResponseHandling::Download;
}

} // namespace kavetta::policy
