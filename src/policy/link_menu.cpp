/*
 * Decides two link menu entries independently, the second by the same rule that governs pop-ups.
 */
#include "policy/link_menu.h"

#include "policy/popup.h"

namespace kavetta {

platform::LinkMenu decide_link_menu(const Sites& sites, const Url& link)
{
    return {
        .open_in_browser = link.scheme() == "https" || link.scheme() == "http",
        .open_in_new_window = opens_pop_up(sites, link),
    };
}

} // namespace kavetta
