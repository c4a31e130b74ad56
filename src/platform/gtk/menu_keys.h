#pragma once

// The menu's keys in a window's accelerator group: each item's shortcut, and the further keys of its
// commands; a key of priority PageWhileTyping is left to the page while the page takes keys first.

#include "platform/gtk/menu_bar.h"
#include "platform/menu.h"

#include <gtk/gtk.h>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace kavetta::platform::gtk {

// Whether a shortcut is installed in the window's accelerator group or only shown beside the label.
enum class ShortcutUse { Activates, ShownOnly };

// The key and modifiers of a shortcut text in the shell's accelerator syntax; none when it does not parse.
std::optional<std::pair<guint, GdkModifierType>> parse_shortcut(std::string_view accelerator);

// Gives the item its shortcut; a shortcut text that does not parse leaves the item without one.
void add_shortcut(GtkWidget* item, std::string_view accelerator, ShortcutUse use, GtkAccelGroup* accel_group,
                  std::shared_ptr<const MenuActions> actions, platform::KeyPriority priority);

// A key of its own for a command: raises the command's event as the command's item would.
void add_key_binding(const platform::KeyBinding& binding, GtkAccelGroup* accel_group,
                     const std::shared_ptr<const MenuActions>& actions);

} // namespace kavetta::platform::gtk
