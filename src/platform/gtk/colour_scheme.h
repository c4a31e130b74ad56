#pragma once

namespace kavetta::platform::gtk {

// Asks the desktop's settings portal for its colour scheme without holding up the start, and follows its
// changes: pages take prefers-color-scheme from GTK's setting, which the portal's answer sets. Where no
// portal answers, GTK's own setting (the theme's, the user's settings.ini) stays.
void follow_desktop_colour_scheme();

} // namespace kavetta::platform::gtk
