#pragma once

#include "menu/menu.h"

#include <functional>
#include <vector>

namespace kavetta::menu {

// The entries of a submenu as a platform shows them when it lacks some of the standard roles: the items
// whose role is not available are left out, and so is every separator that would then open or close the
// list or follow another separator, so that a separator only ever stands between two groups of items.
std::vector<MenuEntry> shown_entries(const std::vector<MenuEntry>& entries,
                                     const std::function<bool(StandardRole)>& is_available);

} // namespace kavetta::menu
