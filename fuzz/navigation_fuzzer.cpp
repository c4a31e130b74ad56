// Puts arbitrary addresses to the navigation decision of both kinds of window, with the user's press
// unspent and with pop-ups that show only site pages or not. Whatever the address, the decision must be
// one it can give: allowed with nothing handed off, or refused with at most the address itself handed off,
// and only a web, mail or telephone one; the main window never shows what a pop-up window would refuse;
// and the moved marker is recorded only for the main window on the primary site with the pair "moved" =
// "1" in the query, while no pop-up shows a page of another origin.
#include "app/site.h"
#include "policy/navigation.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

kavetta::policy::NavigationDecision navigate(bool only_site_pages_in_pop_ups, kavetta::policy::WindowKind window,
                                             const kavetta::base::Url& address)
{
    const kavetta::policy::UserActions presses;
    auto decision = kavetta::policy::navigation_decision(
        { kavetta::app::site_addresses(), presses, only_site_pages_in_pop_ups }, window,
        kavetta::platform::NavigationStart::User, 1, address);
    if (decision.allow) {
        check(!decision.hand_off);
    } else if (decision.hand_off) {
        std::string_view scheme = address.scheme();
        check(scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel");
        check(decision.hand_off->href() == address.href());
    }
    if (kavetta::policy::is_site_origin(kavetta::app::site_addresses(), address))
        check(decision.allow);
    return decision;
}

bool carries_moved_pair(const kavetta::base::Url& address)
{
    auto query = address.query();
    if (!query)
        return false;
    auto pairs = kavetta::base::form_urlencoded_parse(*query);
    return std::find(pairs.begin(), pairs.end(), std::pair<std::string, std::string> { "moved", "1" }) != pairs.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto address = kavetta::base::Url::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!address)
        return 0;

    bool on_primary_origin = address->origin() == kavetta::app::primary_site().origin();
    for (bool only_site_pages_in_pop_ups : { true, false }) {
        auto main = navigate(only_site_pages_in_pop_ups, kavetta::policy::WindowKind::Main, *address);
        auto pop_up = navigate(only_site_pages_in_pop_ups, kavetta::policy::WindowKind::PopUp, *address);
        if (main.allow)
            check(pop_up.allow);
        check(!pop_up.record_move);
        check(main.record_move == (only_site_pages_in_pop_ups && on_primary_origin && carries_moved_pair(*address)));
    }
    return 0;
}
