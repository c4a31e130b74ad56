#pragma once

#include "platform/menu.h"

#include <gtk/gtk.h>

namespace kavetta::platform::gtk {

// A window over `parent` that lists every keyboard shortcut of the menu, read from the menu model as the bar
// is: one group per menu in its order, each item with its shortcut and the further keys of its command, the
// commands that only keys reach beside the item they go with, and the standard items with the shortcuts
// their roles bring here. Unshown until presented.
GtkWidget* build_shortcuts_window(const platform::Menu& menu, GtkWindow* parent,
                                  decltype(&platform::shown_entries) shown_entries);

} // namespace kavetta::platform::gtk
