#include "platform/gtk/menu_keys.h"

#include "platform/gtk/accelerator.h"

namespace kavetta::platform::gtk {

namespace {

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

} // namespace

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

void add_shortcut(GtkWidget* item, std::string_view accelerator, ShortcutUse use, GtkAccelGroup* accel_group,
                  std::shared_ptr<const MenuActions> actions, platform::KeyPriority priority)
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
            new ShortcutOwner { std::move(actions), priority },
            [](gpointer data, GClosure*) { delete static_cast<ShortcutOwner*>(data); }, GConnectFlags {});
    } else {
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), key, modifiers);
    }
}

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

} // namespace kavetta::platform::gtk
