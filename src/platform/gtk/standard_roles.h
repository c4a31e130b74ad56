#pragma once

// How each standard role of the menu looks and what it does on this desktop.

#include "platform/gtk/menu_bar.h"
#include "platform/gtk/menu_keys.h"
#include "platform/menu.h"

#include <gtk/gtk.h>
#include <optional>
#include <string_view>

namespace kavetta::platform::gtk {

struct RolePresentation {
    // The label's letter that the open menu reaches the item by, as GTK programs mark theirs.
    char mnemonic;
    // In the shell's accelerator syntax, so application items and standard items share one parser.
    std::string_view accelerator;
    ShortcutUse use = ShortcutUse::Activates;
};

// How the role looks here; an empty answer leaves the role out.
std::optional<RolePresentation> present_role(platform::StandardRole role);

// Carries out the role's item in the window it was chosen in.
void run_role(platform::StandardRole role, GtkWindow* window, const MenuActions& actions);

} // namespace kavetta::platform::gtk
