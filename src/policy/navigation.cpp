#include "policy/navigation.h"

#include "policy/hand_off.h"
#include "policy/site_choice.h"

#include <algorithm>

namespace kavetta {

namespace {

// The site's signal that this installation has moved to the primary address for good.
bool carries_moved_signal(const Url& address)
{
    auto query = address.query();
    if (!query)
        return false;
    auto pairs = form_urlencoded_parse(*query);
    return std::any_of(pairs.begin(), pairs.end(),
                       [](const auto& pair) { return pair.first == "moved" && pair.second == "1"; });
}

} // namespace

bool is_site_origin(const Sites& sites, const Url& address)
{
    Origin origin = address.origin();
    return origin == sites.primary.origin() || origin == sites.alternate.origin();
}

bool decide_navigation(App& app, WindowKind window, platform::NavigationStart start, const Url& address)
{
    if (window == WindowKind::Main && address.origin() == app.sites.primary.origin() && carries_moved_signal(address))
        record_move(app);

    if (is_site_origin(app.sites, address))
        return true;
    if (address.scheme() == "app")
        return true;
    if (address.host() == "app.localhost")
        return true;
    if (address.scheme() == "about" || address.scheme() == "blob")
        return true;
    // Pop-up page windows may also show any other HTTPS page; the main window stays on the sites.
    if (window == WindowKind::PopUp && address.scheme() == "https")
        return true;
    // A frame that loads an address of another site, or is sent there by a script, would otherwise
    // open the browser on every view of its page; only what the user started is handed off. The web
    // view cannot tell such a frame from a script that sends the top frame away, so that goes unseen too.
    if (start != platform::NavigationStart::Page)
        hand_off(app, address);
    return false;
}

bool decide_navigation_start(App& app, WindowKind window, platform::NavigationStart start, const Url& address)
{
    // The hand-off does nothing with a data: address, so deciding it first changes nothing for one.
    return decide_navigation(app, window, start, address) || address.scheme() == "data";
}

platform::ResponseHandling decide_response(const Url& address, bool view_can_show, unsigned status)
{
    using platform::ResponseHandling;
    if (address.scheme() == "data")
        return ResponseHandling::Refuse;
    // "No content" answers a request that only tells the server something: there is no file to save,
    // and the page that asked stays, whatever type the answer names.
    if (status == 204 || status == 205)
        return ResponseHandling::Refuse;
    return view_can_show ? ResponseHandling::Open : ResponseHandling::Download;
}

} // namespace kavetta
