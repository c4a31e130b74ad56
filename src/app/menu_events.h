#pragma once

// The steps that carry out the menu's commands (menu/menu_commands.h) on the application's windows.

#include "app/app.h"

#include <string_view>

namespace kavetta::app {

// The application's menu-event handler, for items and keys alike: the command acts on the web view of the
// window that has the keyboard focus. Any other identifier, or an event while none of the application's
// windows has the focus, does nothing. Outcomes are not reported.
void handle_menu_event(App& app, std::string_view id);

// The same commands on a given window: the pointer's bindings act on the window they were given over,
// which the pointer reaches without giving it the focus.
void handle_window_command(platform::Window& target, std::string_view id);

} // namespace kavetta::app
