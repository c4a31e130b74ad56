#pragma once

#include "menu/menu.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavetta::menu {

// Turns a shortcut in the shell's accelerator syntax ("CmdOrCtrl+P", "CmdOrCtrl+Shift+Z", "F11") into
// the form gtk_accelerator_parse reads ("<Control>p", "<Shift><Control>z", "F11"). "CmdOrCtrl" is the
// Control key here. Modifier names are matched without regard to case. An empty text, an unknown
// modifier or key, a missing key or stray "+" signs give no accelerator: the item is then shown without a
// shortcut.
std::optional<std::string> to_gtk_accelerator(std::string_view accelerator);

// The entries of a submenu as a platform shows them when it lacks some of the standard roles: the items
// whose role is not available are left out, and so is every separator that would then open or close the
// list or follow another separator, so that a separator only ever stands between two groups of items.
std::vector<MenuEntry> shown_entries(const std::vector<MenuEntry>& entries,
                                     const std::function<bool(StandardRole)>& is_available);

} // namespace kavetta::menu
