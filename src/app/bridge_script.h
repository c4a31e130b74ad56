#pragma once

#include "app/settings.h"

#include <string>
#include <string_view>

namespace kavetta {

// The text as a double-quoted JavaScript string literal that evaluates to exactly that text.
std::string quoted_literal(std::string_view text);

// The initialization script that defines the page's read-only bridge object `kavettaDesktop`.
std::string bridge_script(std::string_view version_text, std::string_view site_text);

// The page script that answers Notification.requestPermission() with the permission a page already has,
// as the Notifications standard asks, and leaves only an undecided one to the engine. The engine refuses
// every request made without the user's activation before the program is asked, so the site's chat and
// rota pages, which ask as they load, were told "denied" although their notifications are granted;
// every other page is still refused, for its permission is never granted.
std::string_view notification_permission_script();

} // namespace kavetta
