#include "platform/gtk/menu_bar.h"

#include "base/translation.h"
#include "platform/gtk/accelerator.h"
#include "platform/menu.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

namespace {

using platform::StandardRole;

// Whether a shortcut is installed in the window's accelerator group or only shown beside the label.
enum class ShortcutUse { Activates, ShownOnly };

struct RolePresentation {
    // Translated.
    const char* label;
    // The label's letter that the open menu reaches the item by, as GTK programs mark theirs.
    char mnemonic;
    // In the shell's accelerator syntax, so application items and standard items share one parser.
    std::string_view accelerator;
    ShortcutUse use = ShortcutUse::Activates;
    // Whether the label is a sentence whose "%s" is the application's name.
    bool names_application = false;
};

// How each standard role looks on this desktop; an empty answer leaves the role out.
std::optional<RolePresentation> present_role(StandardRole role)
{
    switch (role) {
    /* Translators: the menu item that opens the About dialog; %s is the program's name. */
    case StandardRole::About: return RolePresentation { _("About %s"), 'A', {}, ShortcutUse::Activates, true };
    /* Translators: the menu item that ends the program; %s is the program's name. */
    case StandardRole::Quit: return RolePresentation { _("Quit %s"), 'Q', "CmdOrCtrl+Q", ShortcutUse::Activates, true };
    /* Translators: the File menu's item that closes the window it is chosen in. */
    case StandardRole::CloseWindow: return RolePresentation { _("Close Window"), 'C', "CmdOrCtrl+W" };
    case StandardRole::Undo: return RolePresentation { _("Undo"), 'U', "CmdOrCtrl+Z", ShortcutUse::ShownOnly };
    case StandardRole::Redo: return RolePresentation { _("Redo"), 'R', "CmdOrCtrl+Shift+Z", ShortcutUse::ShownOnly };
    case StandardRole::Cut: return RolePresentation { _("Cut"), 't', "CmdOrCtrl+X", ShortcutUse::ShownOnly };
    case StandardRole::Copy: return RolePresentation { _("Copy"), 'C', "CmdOrCtrl+C", ShortcutUse::ShownOnly };
    case StandardRole::Paste: return RolePresentation { _("Paste"), 'P', "CmdOrCtrl+V", ShortcutUse::ShownOnly };
    case StandardRole::SelectAll:
        return RolePresentation { _("Select All"), 'A', "CmdOrCtrl+A", ShortcutUse::ShownOnly };
    case StandardRole::ToggleFullScreen: return RolePresentation { _("Toggle Full Screen"), 'S', "F11" };
    case StandardRole::Minimize: return RolePresentation { _("Minimize"), 'M', "CmdOrCtrl+M" };
    /* Translators: the Window menu's item that maximises the window, or gives it back its size. */
    case StandardRole::Zoom: return RolePresentation { _("Zoom"), 'Z', {} };
    case StandardRole::Services:
    case StandardRole::Hide:
    case StandardRole::HideOthers:
    case StandardRole::ShowAll: return std::nullopt;
    }
    return std::nullopt;
}

// What one item does when activated; owned by the item's signal connection.
struct ItemCommand {
    std::shared_ptr<const MenuActions> actions;
    GtkWindow* window;
    std::variant<std::string, StandardRole> target; // an application item's identifier, or a role
};

void call(const std::function<void()>& action)
{
    if (action)
        action();
}

// Sends an editing command to the window's focused widget: a text field uses its own clipboard
// operations (GTK 3 fields keep no undo history, so Undo and Redo do nothing there), and a web view, or a
// widget inside one, gets the web view's editing command.
void edit(GtkWindow* window, StandardRole role)
{
    GtkWidget* focus = gtk_window_get_focus(window);
    if (!focus)
        return;
    if (GTK_IS_EDITABLE(focus)) {
        GtkEditable* editable = GTK_EDITABLE(focus);
        switch (role) {
        case StandardRole::Cut: gtk_editable_cut_clipboard(editable); break;
        case StandardRole::Copy: gtk_editable_copy_clipboard(editable); break;
        case StandardRole::Paste: gtk_editable_paste_clipboard(editable); break;
        case StandardRole::SelectAll: gtk_editable_select_region(editable, 0, -1); break;
        default: break;
        }
        return;
    }
    GtkWidget* view = gtk_widget_get_ancestor(focus, WEBKIT_TYPE_WEB_VIEW);
    if (!view)
        return;
    const char* command = nullptr;
    switch (role) {
    case StandardRole::Undo: command = WEBKIT_EDITING_COMMAND_UNDO; break;
    case StandardRole::Redo: command = WEBKIT_EDITING_COMMAND_REDO; break;
    case StandardRole::Cut: command = WEBKIT_EDITING_COMMAND_CUT; break;
    case StandardRole::Copy: command = WEBKIT_EDITING_COMMAND_COPY; break;
    case StandardRole::Paste: command = WEBKIT_EDITING_COMMAND_PASTE; break;
    case StandardRole::SelectAll: command = WEBKIT_EDITING_COMMAND_SELECT_ALL; break;
    default: return;
    }
    webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(view), command);
}

bool is_fullscreen(GtkWindow* window)
{
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    return surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN);
}

void run_role(const ItemCommand& command, StandardRole role)
{
    GtkWindow* window = command.window;
    switch (role) {
    case StandardRole::About: call(command.actions->about); break;
    case StandardRole::Quit: call(command.actions->quit); break;
    // As the close button does: the window gets its delete event, so close handling runs as usual.
    case StandardRole::CloseWindow: gtk_window_close(window); break;
    case StandardRole::ToggleFullScreen:
        if (is_fullscreen(window))
            gtk_window_unfullscreen(window);
        else
            gtk_window_fullscreen(window);
        break;
    case StandardRole::Minimize: gtk_window_iconify(window); break;
    case StandardRole::Zoom:
        if (gtk_window_is_maximized(window))
            gtk_window_unmaximize(window);
        else
            gtk_window_maximize(window);
        break;
    case StandardRole::Undo:
    case StandardRole::Redo:
    case StandardRole::Cut:
    case StandardRole::Copy:
    case StandardRole::Paste:
    case StandardRole::SelectAll: edit(window, role); break;
    case StandardRole::Services:
    case StandardRole::Hide:
    case StandardRole::HideOthers:
    case StandardRole::ShowAll: break;
    }
}

void on_activate(GtkMenuItem*, gpointer data)
{
    const auto& command = *static_cast<const ItemCommand*>(data);
    if (const auto* id = std::get_if<std::string>(&command.target)) {
        if (command.actions->on_application_item)
            command.actions->on_application_item(*id);
        return;
    }
    run_role(command, std::get<StandardRole>(command.target));
}

void connect(GtkWidget* item, ItemCommand command)
{
    g_signal_connect_data(
        item, "activate", G_CALLBACK(on_activate), new ItemCommand(std::move(command)),
        [](gpointer data, GClosure*) { delete static_cast<ItemCommand*>(data); }, GConnectFlags {});
}

// The key and modifiers of a shortcut text; none when it does not parse.
std::optional<std::pair<guint, GdkModifierType>> parse_shortcut(std::string_view accelerator)
{
    auto text = to_gtk_accelerator(accelerator);
    if (!text)
        return std::nullopt;
    guint key = 0;
    GdkModifierType modifiers {};
    gtk_accelerator_parse(text->c_str(), &key, &modifiers);
    if (key == 0)
        return std::nullopt;
    return std::pair { key, modifiers };
}

// Whether a shortcut of this priority leaves the key being handled to the page first.
bool leaves_key_to_page(platform::KeyPriority priority, const MenuActions& actions)
{
    return priority == platform::KeyPriority::PageWhileTyping && actions.page_takes_keys_first
        && actions.page_takes_keys_first();
}

struct ShortcutOwner {
    std::shared_ptr<const MenuActions> actions;
    platform::KeyPriority priority;
};

// A shortcut text that does not parse leaves the item without a shortcut.
void add_shortcut(GtkWidget* item, std::string_view accelerator, ShortcutUse use, GtkAccelGroup* accel_group,
                  ShortcutOwner owner)
{
    auto shortcut = parse_shortcut(accelerator);
    if (!shortcut)
        return;
    auto [key, modifiers] = *shortcut;
    if (use == ShortcutUse::Activates) {
        gtk_widget_add_accelerator(item, "activate", accel_group, key, modifiers, GTK_ACCEL_VISIBLE);
        // GTK refuses the shortcut of an item whose bar is hidden; the bar is hidden in full screen,
        // where the shortcuts (F11 first) must still work. A shortcut refused here goes on to the focused
        // widget, the web view among them.
        g_signal_connect_data(
            item, "can-activate-accel", G_CALLBACK(+[](GtkWidget* widget, guint, ShortcutOwner* owner) -> gboolean {
                if (!leaves_key_to_page(owner->priority, *owner->actions))
                    return gtk_widget_is_sensitive(widget);
                // The toolkit's own answer, which comes after a refusal, would let the shortcut act.
                g_signal_stop_emission_by_name(widget, "can-activate-accel");
                return FALSE;
            }),
            new ShortcutOwner(std::move(owner)),
            [](gpointer data, GClosure*) { delete static_cast<ShortcutOwner*>(data); }, GConnectFlags {});
    } else {
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), key, modifiers);
    }
}

// A key of its own for a command: raises the command's event as the command's item would.
void add_key_binding(const platform::KeyBinding& binding, GtkAccelGroup* accel_group,
                     const std::shared_ptr<const MenuActions>& actions)
{
    auto shortcut = parse_shortcut(binding.accelerator);
    if (!shortcut)
        return;
    auto [key, modifiers] = *shortcut;
    struct Raise {
        std::shared_ptr<const MenuActions> actions;
        platform::Command command;
        platform::KeyPriority priority;
    };
    GClosure* closure = g_cclosure_new(
        G_CALLBACK(+[](GtkAccelGroup*, GObject*, guint, GdkModifierType, Raise* raise) -> gboolean {
            // A key left to the page goes on to the focused web view.
            if (leaves_key_to_page(raise->priority, *raise->actions))
                return FALSE;
            if (raise->actions->on_application_item)
                raise->actions->on_application_item(platform::command_id(raise->command));
            return TRUE;
        }),
        new Raise { actions, binding.command, binding.priority },
        [](gpointer data, GClosure*) { delete static_cast<Raise*>(data); });
    gtk_accel_group_connect(accel_group, key, modifiers, GtkAccelFlags {}, closure);
}

struct BarContext {
    GtkWindow* window;
    GtkAccelGroup* accel_group;
    std::shared_ptr<const MenuActions> actions;
    std::string application_name;
};

// The label in GTK's mnemonic syntax: every underscore of the text doubled, so that it is shown as it is
// (an ampersand needs nothing), and one underscore before the first occurrence of the mnemonic letter,
// in its case ("Zoom _Out"). A letter the label lacks marks nothing.
std::string mnemonic_label(std::string_view label, std::optional<char> mnemonic)
{
    std::string marked;
    bool marked_once = false;
    for (char c : label) {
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

std::string role_label(const RolePresentation& presentation, const std::string& application_name)
{
    return presentation.names_application ? base::format_text(presentation.label, application_name.c_str())
                                          : std::string(presentation.label);
}

// An application item's note of its command, one more than the enumerator, so that none reads as zero.
constexpr const char* command_key = "kavetta-command";

// The application name the toolkit knows, or the application menu's title, the product name, should it
// know none.
std::string application_name(const platform::Menu& menu)
{
    const char* name = g_get_application_name();
    return name ? name : (menu.submenus.empty() ? std::string() : menu.submenus.front().title);
}

GtkWidget* render_entry(const platform::MenuEntry& entry, const BarContext& context)
{
    if (std::holds_alternative<platform::Separator>(entry))
        return gtk_separator_menu_item_new();

    if (const auto* item = std::get_if<platform::ApplicationItem>(&entry)) {
        GtkWidget* widget = gtk_menu_item_new_with_mnemonic(mnemonic_label(item->label, item->mnemonic).c_str());
        gtk_widget_set_sensitive(widget, item->enabled);
        if (item->accelerator)
            add_shortcut(widget, *item->accelerator, ShortcutUse::Activates, context.accel_group,
                         { context.actions, item->priority });
        connect(widget, { context.actions, context.window, item->id });
        if (auto command = platform::command_for_id(item->id))
            g_object_set_data(G_OBJECT(widget), command_key, GINT_TO_POINTER(static_cast<int>(*command) + 1));
        return widget;
    }

    // Only roles with a presentation reach this point: shown_entries has left the others out.
    const auto& standard = std::get<platform::StandardItem>(entry);
    const StandardRole role = standard.role;
    const auto presentation = present_role(role);
    const std::string label = role_label(*presentation, context.application_name);
    GtkWidget* widget = gtk_menu_item_new_with_mnemonic(mnemonic_label(label, presentation->mnemonic).c_str());
    if (!presentation->accelerator.empty())
        add_shortcut(widget, presentation->accelerator, presentation->use, context.accel_group,
                     { context.actions, standard.priority });
    connect(widget, { context.actions, context.window, role });
    return widget;
}

} // namespace

GtkWidget* build_gtk_menu_bar(const platform::Menu& menu, GtkWindow* window, GtkAccelGroup* accel_group,
                              const MenuActions& actions)
{
    // The toolkit falls back to the program name when no application name was set.
    BarContext context { window, accel_group, std::make_shared<const MenuActions>(actions), application_name(menu) };

    GtkWidget* bar = gtk_menu_bar_new();
    for (const platform::Submenu& submenu : menu.submenus) {
        GtkWidget* title = gtk_menu_item_new_with_mnemonic(mnemonic_label(submenu.title, submenu.mnemonic).c_str());
        gtk_widget_set_sensitive(title, submenu.enabled);
        GtkWidget* items = gtk_menu_new();
        const auto shown = actions.shown_entries(submenu.entries,
                                                 [](StandardRole role) { return present_role(role).has_value(); });
        for (const platform::MenuEntry& entry : shown)
            gtk_menu_shell_append(GTK_MENU_SHELL(items), render_entry(entry, context));
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), items);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), title);
    }
    for (const platform::KeyBinding& binding : menu.keys)
        add_key_binding(binding, accel_group, context.actions);
    gtk_widget_show_all(bar);
    return bar;
}

void show_command_sensitivity(GtkWidget* bar, const std::function<bool(platform::Command)>& can_act)
{
    g_autoptr(GList) titles = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* title = titles; title; title = title->next) {
        GtkWidget* items = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title->data));
        if (!items)
            continue;
        g_autoptr(GList) entries = gtk_container_get_children(GTK_CONTAINER(items));
        for (GList* entry = entries; entry; entry = entry->next) {
            const int noted = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(entry->data), command_key));
            if (noted > 0)
                gtk_widget_set_sensitive(GTK_WIDGET(entry->data), can_act(static_cast<platform::Command>(noted - 1)));
        }
    }
}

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
    const std::string name = application_name(menu);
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
                add_shortcut_row(group, role_label(*presentation, name), { *text });
            }
        }
        if (rows)
            gtk_container_add(GTK_CONTAINER(section), group);
        else
            gtk_widget_destroy(group);
    }
    return window;
}

void connect_pointer_bindings(const platform::Menu& menu, GtkWidget* view,
                              std::function<void(std::string_view id)> on_command)
{
    struct Bindings {
        std::vector<platform::PointerBinding> rows;
        std::function<void(std::string_view id)> on_command;

        void raise(platform::PointerInput input) const
        {
            for (const auto& row : rows) {
                if (row.input == input)
                    on_command(platform::command_id(row.command));
            }
        }
        bool has(platform::PointerInput input) const
        {
            return std::any_of(rows.begin(), rows.end(), [input](const auto& row) { return row.input == input; });
        }
    };
    auto* bindings = new Bindings { menu.pointer, std::move(on_command) };
    auto release = [](gpointer data, GClosure*) { delete static_cast<Bindings*>(data); };
    // The view takes every button and wheel event itself, so the bindings are looked at before it.
    g_signal_connect_data(view, "button-press-event",
                          G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, Bindings* bindings) -> gboolean {
                              std::optional<platform::PointerInput> input;
                              if (event->type == GDK_BUTTON_PRESS && event->button == 8)
                                  input = platform::PointerInput::BackButton;
                              else if (event->type == GDK_BUTTON_PRESS && event->button == 9)
                                  input = platform::PointerInput::ForwardButton;
                              if (!input || !bindings->has(*input))
                                  return FALSE;
                              bindings->raise(*input);
                              return TRUE;
                          }),
                          bindings, release, GConnectFlags {});
    g_signal_connect(view, "scroll-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventScroll* event, Bindings* bindings) -> gboolean {
                         if (!(event->state & GDK_CONTROL_MASK))
                             return FALSE;
                         // A touchpad scrolls smoothly, in small deltas of either sign.
                         double dx = 0;
                         double dy = 0;
                         std::optional<platform::PointerInput> input;
                         if (event->direction == GDK_SCROLL_UP
                             || (gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), &dx, &dy) && dy < 0))
                             input = platform::PointerInput::ControlScrollUp;
                         else if (event->direction == GDK_SCROLL_DOWN || dy > 0)
                             input = platform::PointerInput::ControlScrollDown;
                         if (!input || !bindings->has(*input))
                             return FALSE;
                         bindings->raise(*input);
                         return TRUE;
                     }),
                     bindings);
}

} // namespace kavetta::platform::gtk
