#include "platform/gtk/shortcuts_window.h"

#include "platform/gtk/accelerator.h"
#include "platform/gtk/menu_keys.h"
#include "platform/gtk/standard_roles.h"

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
    std::string joined;
    for (const std::string& accelerator : accelerators)
        joined += (joined.empty() ? "" : " ") + accelerator;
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
                                                "destroy-with-parent", TRUE, nullptr));
    // Tall enough columns that the whole list is on one page, two columns wide: a second page hides half
    // of it behind a button.
    constexpr int rows_a_column = 24;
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
