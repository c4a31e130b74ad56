/*
 * Decides what a window offers and says for a link, and where the hint stands. The menu, the hint
 * text and the opening of a link apart rest on the same pop-up, navigation and hand-off rules, so
 * what the user is told matches what happens.
 */
#include "policy/link_menu.h"

#include "policy/hand_off.h"
#include "policy/popup.h"
#include "policy/texts.h"

#include <algorithm>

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

platform::LinkHintPlace link_hint_place(base::LogicalSize page, base::LogicalSize hint, bool right_to_left,
                                        base::LogicalPosition pointer)
{
    using platform::LinkHintSide;
    // Near enough that the pointer, on its way down to the corner, never has the hint over it.
    constexpr double margin = 16;
    // Capping the width at the page's keeps the right corner's left edge from going negative.
    const double width = std::min(hint.width, page.width);
    const double top = page.height - hint.height;
    const auto near_from = [&](double left) {
        return pointer.x >= left - margin && pointer.x <= left + width + margin && pointer.y >= top - margin;
    };
    const double at_left = 0;
    const double at_right = page.width - width;
    // On a page 800 wide with a hint of 300, read left to right, a pointer low down at x 100 is
    // within 316 of the left, so the hint goes to the end corner.
    if (!near_from(right_to_left ? at_right : at_left))
        return { LinkHintSide::Start, width };
    if (!near_from(right_to_left ? at_left : at_right))
        return { LinkHintSide::End, width };
    // A pointer closer to an edge than the margin leaves no room there, not a negative width.
    const double room_left = std::max(0.0, pointer.x - margin);
    const double room_right = std::max(0.0, page.width - pointer.x - margin);
    const double room_at_start = right_to_left ? room_right : room_left;
    const double room_at_end = right_to_left ? room_left : room_right;
    // With a hint of 600 on that page and the pointer at 300, both corners are too near; the rooms
    // are 284 and 484, so it stands at the end, 484 wide. A tie goes to the start.
    if (room_at_start >= room_at_end)
        return { LinkHintSide::Start, std::min(width, room_at_start) };
    return { LinkHintSide::End, std::min(width, room_at_end) };
}

std::string link_hint(const Sites& sites, WindowKind window, const base::Url& link)
{
    // A link is followed at the user's press.
    if (window_may_show(sites, window, platform::NavigationStart::User, link) || !can_hand_off(link))
        return link.href();
    // Only addresses that can be handed off get this far, so one that is not web is mail or
    // telephone.
    const bool web = link.scheme() == "https" || link.scheme() == "http";
    return fill_in(web ? program_texts.link_opens_in_browser : program_texts.link_opens_in_other_program, link.href());
}

LinkApart decide_link_apart(const Sites& sites, const base::Url& link)
{
    // The pop-up is tried first, since a web link that could open in one can also be handed off.
    if (decide_link_menu(sites, link).open_in_new_window)
        return LinkApart::PopUp;
    return can_hand_off(link) ? LinkApart::HandOff : LinkApart::Nothing;
}

} // namespace kavetta::policy
