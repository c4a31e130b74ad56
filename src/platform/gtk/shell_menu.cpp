// The shell's menu: the model every window's bar is built from, the bar of each window, the shortcuts
// window, and which commands can act.

#include "platform/gtk/gtk_shell.h"

#include "platform/gtk/about_dialog.h"
#include "platform/gtk/menu_bar.h"
#include "platform/gtk/pointer_bindings.h"
#include "platform/gtk/shortcuts_window.h"

namespace kavetta::platform::gtk {

// Bars and pointer bindings are built from the model as it is when attach_menu_bar runs, so the
// menu has to be set before a window is given its bar; nothing here rebuilds an existing one.
void Shell::set_menu(platform::Menu menu, std::function<void(std::string_view id)> on_menu_event,
                     std::function<void(Window& target, std::string_view id)> on_pointer_command)
{
    m_menu.model = std::move(menu);
    m_menu.on_menu_event = std::move(on_menu_event);
    m_menu.on_pointer_command = std::move(on_pointer_command);
}

GtkWidget* Shell::attach_menu_bar(WebWindow& window, GtkWidget* box)
{
    // A menu without submenus also leaves the window without accelerators and pointer bindings.
    if (m_menu.model.submenus.empty())
        return nullptr;
    GRefPtr<GtkAccelGroup> accelerators(gtk_accel_group_new());
    gtk_window_add_accel_group(window.gtk_window(), accelerators.get());
    MenuActions actions;
    // The callback is read from m_menu at each press, so one set later also serves the bars
    // already built.
    actions.on_application_item = [this](std::string_view id) {
        if (m_menu.on_menu_event)
            m_menu.on_menu_event(id);
    };
    // This action and the two others that capture the window hold it by reference, so they must
    // not run after it is gone.
    actions.about = [this, &window] { show_about_dialog(window.gtk_window(), m_settings); };
    actions.quit = [this, &window] { quit_by_user(window.gtk_window()); };
    actions.shown_entries = m_services.shown_entries;
    actions.page_takes_keys_first = [&window] { return window.page_takes_keys_first(); };
    GtkWidget* bar = build_gtk_menu_bar(m_menu.model, window.gtk_window(), accelerators.get(), actions);
    // The view may outlive its window for a moment, so the window is looked up when the pointer acts.
    connect_pointer_bindings(m_menu.model, GTK_WIDGET(window.web_view()),
                             [this, view = window.web_view()](std::string_view id) {
                                 // A null result means the view's window has gone, and the command
                                 // is dropped.
                                 WebWindow* target = window_for_view(view);
                                 if (target && m_menu.on_pointer_command)
                                     m_menu.on_pointer_command(*target, id);
                             });
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    return bar;
}

void Shell::show_keyboard_shortcuts(GtkWindow* parent)
{
    // One shortcuts window serves the whole shell: while it is open, a further call only presents
    // it, and its parent stays the one it was built with.
    if (!m_menu.shortcuts_window && m_services.shown_entries) {
        m_menu.shortcuts_window = build_shortcuts_window(m_menu.model, parent, m_services.shown_entries);
        // GObject sets the pointer back to null when the window is destroyed, so the next call
        // builds a new one instead of presenting a dead widget.
        g_object_add_weak_pointer(G_OBJECT(m_menu.shortcuts_window),
                                  reinterpret_cast<gpointer*>(&m_menu.shortcuts_window));
    }
    if (m_menu.shortcuts_window)
        gtk_window_present(GTK_WINDOW(m_menu.shortcuts_window));
}

void Shell::show_command_state(WebWindow& window)
{
    if (!window.menu_bar() || !m_services.can_act)
        return;
    WebKitWebView* view = window.web_view();
    // A snapshot of the view's history and zoom, taken once so that every command is judged by the
    // same values. The callback below captures it by reference, so it can be used only until this
    // method returns.
    const platform::WindowCommandState state {
        .can_go_back = webkit_web_view_can_go_back(view) != FALSE,
        .can_go_forward = webkit_web_view_can_go_forward(view) != FALSE,
        .zoom = webkit_web_view_get_zoom_level(view),
    };
    show_command_sensitivity(window.menu_bar(),
                             [this, &state](platform::Command command) { return m_services.can_act(command, state); });
}

} // namespace kavetta::platform::gtk
