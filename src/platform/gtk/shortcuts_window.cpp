#include "platform/gtk/shortcuts_window.h"

#include "platform/gtk/accelerator.h"
#include "platform/gtk/menu_keys.h"
#include "platform/gtk/standard_roles.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kavetta::platform::gtk {

using platform::StandardRole;

namespace {

// A shortcut text in the form the shortcuts window reads, which is gtk_accelerator_parse's.
std::optional<std::string> shortcut_text(std::string_view accelerator)
{
    auto text = to_gtk_accelerator(accelerator);
    return text && parse_shortcut(accelerator) ? text : std::nullopt;
}

void add_shortcut_row(GtkWidget* group, const std::string& title, const std::vector<std::string>& accelerators)
{
    if (accelerators.empty())
        return;
    // A key of the keypad reads as its twin of the main keys ("Ctrl + +" for Ctrl+KP_Add): each text is
    // shown once. Keys that type the same character are told apart by nothing else.
    std::string joined;
    std::vector<std::pair<GdkModifierType, guint>> shown;
    for (const std::string& accelerator : accelerators) {
        guint key = 0;
        GdkModifierType modifiers {};
        gtk_accelerator_parse(accelerator.c_str(), &key, &modifiers);
        const guint32 character = gdk_keyval_to_unicode(key);
        const std::pair<GdkModifierType, guint> reads_as { modifiers, character ? character : key };
        if (std::ranges::find(shown, reads_as) != shown.end())
            continue;
        shown.push_back(reads_as);
        joined += (joined.empty() ? "" : " ") + accelerator;
    }
    gtk_container_add(GTK_CONTAINER(group),
                      GTK_WIDGET(g_object_new(GTK_TYPE_SHORTCUTS_SHORTCUT, "title", title.c_str(), "accelerator",
                                              joined.c_str(), "visible", TRUE, nullptr)));
}

// The command's further keys, as the shortcuts window reads them.
std::vector<std::string> further_keys(const platform::Menu& menu, platform::Command command)
{
    std::vector<std::string> keys;
    for (const platform::KeyBinding& binding : menu.keys)
        if (auto text = binding.command == command ? shortcut_text(binding.accelerator) : std::nullopt)
            keys.push_back(*text);
    return keys;
}

} // namespace

GtkWidget* build_shortcuts_window(const platform::Menu& menu, GtkWindow* parent,
                                  decltype(&platform::shown_entries) shown_entries)
{
    GtkWidget* window = GTK_WIDGET(g_object_new(GTK_TYPE_SHORTCUTS_WINDOW, "modal", TRUE, "transient-for", parent,
                                                "destroy-with-parent", TRUE, "window-position",
                                                GTK_WIN_POS_CENTER_ON_PARENT, nullptr));
    // Tall enough columns that the whole list is on one page, two columns wide: a second page hides half
    // of it behind a button. On a screen too short for them (a small one at twice the scale), as many rows
    // as the screen holds, so that no row is beyond its edge.
    constexpr int most_rows_a_column = 24;
    constexpr int fewest_rows_a_column = 6;
    // Adwaita's row of keys, and the window's header and margins, in logical pixels.
    constexpr int row_height = 42;
    constexpr int window_frame_height = 160;
    int rows_a_column = most_rows_a_column;
    GdkWindow* parent_surface = gtk_widget_get_window(GTK_WIDGET(parent));
    if (GdkMonitor* monitor = parent_surface
            ? gdk_display_get_monitor_at_window(gdk_window_get_display(parent_surface), parent_surface)
            : nullptr) {
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        rows_a_column = std::clamp((area.height - window_frame_height) / row_height, fewest_rows_a_column,
                                   most_rows_a_column);
    }
    GtkWidget* section = GTK_WIDGET(g_object_new(GTK_TYPE_SHORTCUTS_SECTION, "section-name", "shortcuts", "max-height",
                                                 rows_a_column, "visible", TRUE, nullptr));
    gtk_container_add(GTK_CONTAINER(window), section);
    for (const platform::Submenu& submenu : menu.submenus) {
        GtkWidget* group = GTK_WIDGET(
            g_object_new(GTK_TYPE_SHORTCUTS_GROUP, "title", submenu.title.c_str(), "visible", TRUE, nullptr));
        bool rows = false;
        for (const platform::MenuEntry& entry :
             shown_entries(submenu.entries, [](StandardRole role) { return present_role(role).has_value(); })) {
            if (const auto* item = std::get_if<platform::ApplicationItem>(&entry)) {
                auto command = platform::command_for_id(item->id);
                if (!command)
                    continue;
                std::vector<std::string> keys;
                if (auto text = item->accelerator ? shortcut_text(*item->accelerator) : std::nullopt)
                    keys.push_back(*text);
                for (std::string& key : further_keys(menu, *command))
                    keys.push_back(std::move(key));
                rows = rows || !keys.empty();
                add_shortcut_row(group, item->label, keys);
                for (const platform::KeyOnlyCommand& key_only : menu.key_only) {
                    if (key_only.beside != *command)
                        continue;
                    auto keys_only = further_keys(menu, key_only.command);
                    rows = rows || !keys_only.empty();
                    add_shortcut_row(group, key_only.title, keys_only);
                }
            } else if (const auto* standard = std::get_if<platform::StandardItem>(&entry)) {
                const auto presentation = present_role(standard->role);
                auto text = shortcut_text(presentation->accelerator);
                if (!text)
                    continue;
                rows = true;
                add_shortcut_row(group, standard->label, { *text });
            }
        }
        if (rows)
            gtk_container_add(GTK_CONTAINER(section), group);
        else
            gtk_widget_destroy(group);
    }
    return window;
}

} // namespace kavetta::platform::gtk
