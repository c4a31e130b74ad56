/*
 * Turns the menu model into GTK widgets and carries a chosen item back to the application or to a
 * standard role. build_gtk_menu_bar copies the actions once, then renders each submenu's entries
 * through render_entry, which labels an item, gives it its shortcut and connects it to
 * on_activate. Application items whose identifier maps to a command also carry a note of it on the
 * widget; show_command_sensitivity later walks the finished bar and reads those notes, so no
 * separate table of items is kept.
 */
#include "platform/gtk/menu_bar.h"

#include "platform/gtk/menu_keys.h"
#include "platform/gtk/standard_roles.h"
#include "platform/menu.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace kavetta::platform::gtk {

namespace {

using platform::StandardRole;

// What one item does when activated; owned by the item's signal connection.
struct ItemCommand {
    // Shared with the bar's other items and shortcuts, so the callbacks stay valid until the last
    // connection that uses them is gone.
    std::shared_ptr<const MenuActions> actions;
    GtkWindow* window;
    std::variant<std::string, StandardRole> target; // an application item's identifier, or a role
};

void on_activate(GtkMenuItem*, gpointer data)
{
    // A click and an installed shortcut both arrive here, since add_shortcut binds the key to the
    // same "activate" signal.
    const auto& command = *static_cast<const ItemCommand*>(data);
    if (const auto* id = std::get_if<std::string>(&command.target)) {
        // Calling an empty std::function throws, so an unset callback makes the item do nothing.
        if (command.actions->on_application_item)
            command.actions->on_application_item(*id);
        return;
    }
    run_role(std::get<StandardRole>(command.target), command.window, *command.actions);
}

void connect(GtkWidget* item, ItemCommand command)
{
    // The connection owns the heap copy: GLib runs the lambda when the handler is disconnected, at
    // the latest when the item is finalized.
    g_signal_connect_data(
        item, "activate", G_CALLBACK(on_activate), new ItemCommand(std::move(command)),
        [](gpointer data, GClosure*) { delete static_cast<ItemCommand*>(data); }, GConnectFlags {});
}

struct BarContext {
    GtkWindow* window;
    GtkAccelGroup* accel_group;
    std::shared_ptr<const MenuActions> actions;
};

// The label in GTK's mnemonic syntax: every underscore of the text doubled, so that it is shown as it is
// (an ampersand needs nothing), and one underscore before the first occurrence of the mnemonic letter,
// in its case ("Zoom _Out"). A letter the label lacks marks nothing.
std::string mnemonic_label(std::string_view label, std::optional<char> mnemonic)
{
    std::string marked;
    bool marked_once = false;
    for (char c : label) {
        // For "save_as" with the mnemonic 'a' the result is "s_ave__as": the first 'a' is marked,
        // the later one is not. The alphanumeric test keeps an underscore from being marked as
        // well as doubled.
        if (!marked_once && mnemonic && c == *mnemonic && g_ascii_isalnum(c)) {
            marked += '_';
            marked_once = true;
        }
        marked += c;
        if (c == '_')
            marked += '_';
    }
    return marked;
}

// An application item's note of its command, one more than the enumerator, so that none reads as zero.
constexpr const char* command_key = "kavetta-command";

GtkWidget* render_entry(const platform::MenuEntry& entry, const BarContext& context)
{
    if (std::holds_alternative<platform::Separator>(entry))
        return gtk_separator_menu_item_new();

    if (const auto* item = std::get_if<platform::ApplicationItem>(&entry)) {
        GtkWidget* widget = gtk_menu_item_new_with_mnemonic(mnemonic_label(item->label, item->mnemonic).c_str());
        gtk_widget_set_sensitive(widget, item->enabled);
        if (item->accelerator)
            add_shortcut(widget, *item->accelerator, ShortcutUse::Activates, context.accel_group, context.actions,
                         item->priority);
        connect(widget, { context.actions, context.window, item->id });
        // An identifier that stands for no command leaves the item without a note, and its
        // sensitivity then stays as the model set it.
        if (auto command = platform::command_for_id(item->id))
            g_object_set_data(G_OBJECT(widget), command_key, GINT_TO_POINTER(static_cast<int>(*command) + 1));
        return widget;
    }

    // Only roles with a presentation reach this point: shown_entries has left the others out.
    const auto& standard = std::get<platform::StandardItem>(entry);
    const StandardRole role = standard.role;
    const auto presentation = present_role(role);
    GtkWidget* widget = gtk_menu_item_new_with_mnemonic(mnemonic_label(standard.label, presentation->mnemonic).c_str());
    // The role's presentation decides whether the key is installed or only shown beside the label.
    if (!presentation->accelerator.empty())
        add_shortcut(widget, presentation->accelerator, presentation->use, context.accel_group, context.actions,
                     standard.priority);
    connect(widget, { context.actions, context.window, role });
    return widget;
}

} // namespace

GtkWidget* build_gtk_menu_bar(const platform::Menu& menu, GtkWindow* window, GtkAccelGroup* accel_group,
                              const MenuActions& actions)
{
    BarContext context { window, accel_group, std::make_shared<const MenuActions>(actions) };

    GtkWidget* bar = gtk_menu_bar_new();
    for (const platform::Submenu& submenu : menu.submenus) {
        GtkWidget* title = gtk_menu_item_new_with_mnemonic(mnemonic_label(submenu.title, submenu.mnemonic).c_str());
        gtk_widget_set_sensitive(title, submenu.enabled);
        GtkWidget* items = gtk_menu_new();
        // This filter must ask the same present_role that render_entry dereferences without a
        // test.
        const auto shown = actions.shown_entries(submenu.entries,
                                                 [](StandardRole role) { return present_role(role).has_value(); });
        for (const platform::MenuEntry& entry : shown)
            gtk_menu_shell_append(GTK_MENU_SHELL(items), render_entry(entry, context));
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), items);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), title);
    }
    // These keys have no widget, so show_command_sensitivity does not reach them.
    for (const platform::KeyBinding& binding : menu.keys)
        add_key_binding(binding, accel_group, context.actions);
    gtk_widget_show_all(bar);
    return bar;
}

void show_command_sensitivity(GtkWidget* bar, const std::function<bool(platform::Command)>& can_act)
{
    // The autoptr frees only the list's own cells; the widgets still belong to the bar.
    g_autoptr(GList) titles = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* title = titles; title; title = title->next) {
        GtkWidget* items = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title->data));
        if (!items)
            continue;
        g_autoptr(GList) entries = gtk_container_get_children(GTK_CONTAINER(items));
        for (GList* entry = entries; entry; entry = entry->next) {
            const int noted = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(entry->data), command_key));
            // Separators and standard roles read as 0 and are passed over; a note of 1 gives back
            // the enumerator 0.
            if (noted > 0)
                gtk_widget_set_sensitive(GTK_WIDGET(entry->data), can_act(static_cast<platform::Command>(noted - 1)));
        }
    }
}

} // namespace kavetta::platform::gtk
