#pragma once

#include "platform/menu.h"

#include <functional>
#include <gtk/gtk.h>
#include <string_view>

namespace kavetta::platform::gtk {

// What the menu bar asks of the rest of the backend. The window and editing commands need nothing beyond
// the window the bar belongs to, so the bar carries those out itself.
struct MenuActions {
    // An application item was chosen; raises the application's menu event with the item's identifier.
    std::function<void(std::string_view id)> on_application_item;
    // Opens the toolkit's standard About dialog.
    std::function<void()> about;
    // Ends the application through its normal exit path.
    std::function<void()> quit;
    // Whether the key being handled goes to the page before a shortcut of priority PageWhileTyping acts:
    // the window's page has the focus in an element that takes typing, and has not handed the key back.
    // The key then reaches the page, and the shortcut acts when the page hands it back unhandled.
    std::function<bool()> page_takes_keys_first;
    // The menu model's rule for the entries of a submenu that lacks some standard roles, which the
    // program lends the backend.
    decltype(&platform::shown_entries) shown_entries = nullptr;
};

// Renders the application menu as a GtkMenuBar for `window`, ready to be packed (its items are shown).
//
// GTK has no application-wide menu, so each window gets a bar of its own, and the standard roles that only
// such a menu offers (Services, Hide, Hide Others, Show All) are left out together with the separators they
// would leave leading, trailing or doubled. Every item is labelled as the menu model says.
//
// Shortcuts are added to `accel_group`, which the caller has added to `window`, except those of the editing
// commands (Undo, Redo, Cut, Copy, Paste, Select All): the window's accelerators are looked at before the
// focused widget sees a key, so installing Ctrl+C or Ctrl+Z there would take the keys away from the web
// view and from text fields, which handle them better themselves (the web view's own editing, or a
// field's). Those items only show their shortcut; choosing them from the menu sends the command to the
// window's focused widget.
//
// `window` must outlive the bar, which it does when the bar is packed into it. The actions are copied.
//
// The menu's further keys are added to `accel_group` as well, each raising its command's event.
GtkWidget* build_gtk_menu_bar(const platform::Menu& menu, GtkWindow* window, GtkAccelGroup* accel_group,
                              const MenuActions& actions);

// Makes each application item of the bar sensitive when its command can act, and insensitive when it
// cannot; an insensitive item's shortcut does nothing either.
void show_command_sensitivity(GtkWidget* bar, const std::function<bool(platform::Command)>& can_act);

} // namespace kavetta::platform::gtk
