#include "policy/link_menu.h"

#include "policy/hand_off.h"
#include "policy/popup.h"
#include "policy/texts.h"

namespace kavetta::policy {

platform::LinkMenu decide_link_menu(const Sites& sites, const base::Url& link)
{
    return {
        .open_in_browser = link.scheme() == "https" || link.scheme() == "http",
        .open_in_new_window = opens_pop_up(sites, link),
        .copy_address_label = program_texts.copy_link_address,
        .open_in_browser_label = program_texts.open_link_in_browser,
    };
}

platform::LinkHintSide link_hint_side(base::LogicalArea hint_at_start, base::LogicalPosition pointer)
{
    // Near enough that the pointer, on its way down to the corner, never has the hint over it.
    constexpr double margin = 16;
    const auto& [origin, size] = hint_at_start;
    const bool near = pointer.x >= origin.x - margin && pointer.x <= origin.x + size.width + margin
        && pointer.y >= origin.y - margin && pointer.y <= origin.y + size.height + margin;
    return near ? platform::LinkHintSide::End : platform::LinkHintSide::Start;
}

std::string link_hint(const Sites& sites, WindowKind window, const base::Url& link)
{
    // A link is followed at the user's press.
    if (window_may_show(sites, window, platform::NavigationStart::User, link) || !can_hand_off(link))
        return link.href();
    const bool web = link.scheme() == "https" || link.scheme() == "http";
    return fill_in(web ? program_texts.link_opens_in_browser : program_texts.link_opens_in_other_program, link.href());
}

LinkApart decide_link_apart(const Sites& sites, const base::Url& link)
{
    if (decide_link_menu(sites, link).open_in_new_window)
        return LinkApart::PopUp;
    return can_hand_off(link) ? LinkApart::HandOff : LinkApart::Nothing;
}

} // namespace kavetta::policy
