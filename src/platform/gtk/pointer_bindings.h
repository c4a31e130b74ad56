#pragma once

#include "platform/menu.h"

#include <functional>
#include <gtk/gtk.h>
#include <string_view>

namespace kavetta::platform::gtk {

// The menu's pointer bindings over a window's web view: the mouse's back and forward buttons and the
// wheel with Control raise their commands for that window instead of reaching the page.
void connect_pointer_bindings(const platform::Menu& menu, GtkWidget* view,
                              std::function<void(std::string_view id)> on_command);

} // namespace kavetta::platform::gtk
