#pragma once

#include "base/url.h"
#include "platform/shell.h"
#include "policy/navigation.h"
#include "policy/sites.h"

#include <string>

namespace kavetta::policy {

// What the context menu offers for a link: "Open Link in Browser" for web addresses, which the desktop's
// browser can open; the web view's "Open Link in New Window" only where a page's request for a new
// window would get a pop-up rather than be handed off or refused.
platform::LinkMenu decide_link_menu(const Sites& sites, const base::Url& link);

// What the overlay at the bottom of a window's page says of the link under the pointer: its address, and
// where a click would not open it in the window but hand it to the desktop, which program opens it.
std::string link_hint(const Sites& sites, WindowKind window, const base::Url& link);

// Where that hint stands: in the page's bottom start corner, as browsers show a link's address, unless
// the pointer is in or near the place it would take there, where it would hide what the pointer is over;
// then in the other corner. A hint too wide for either corner to leave the pointer clear (a long address
// in a narrow window) stands on the side with more room beside the pointer, as wide as that room.
platform::LinkHintPlace link_hint_place(base::LogicalSize page, base::LogicalSize hint, bool right_to_left,
                                        base::LogicalPosition pointer);

// Where a link goes that the user opens apart from its page (a middle-click, or a click with Control
// held), as browsers open it in a new tab: where the menu's "Open Link in New Window" would open it, a
// pop-up window; else to the desktop, as "Open Link in Browser" (and a mail or telephone link's click)
// hands it; else nowhere. The page it was clicked on stays in every case.
enum class LinkApart { PopUp, HandOff, Nothing };
LinkApart decide_link_apart(const Sites& sites, const base::Url& link);

} // namespace kavetta::policy
