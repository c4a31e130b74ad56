/*
 * Gives the menu's standard roles their GTK form and carries them out on a window. present_role
 * turns a role into a letter, an accelerator and how that accelerator is used, or into nothing for
 * a role that has no place here. run_role acts on a chosen role: through the caller's actions,
 * through a window call, or through edit for the clipboard and undo roles. No state is kept
 * between calls; focus, full screen and maximized are asked of the window each time.
 */
#include "platform/gtk/standard_roles.h"

#include <functional>
#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

using platform::StandardRole;

namespace {

void call(const std::function<void()>& action)
{
    // Calling an empty std::function throws, so an action left unset makes its role do nothing
    // instead.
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
    // Text fields are settled here and never reach the web view lookup below.
    if (GTK_IS_EDITABLE(focus)) {
        GtkEditable* editable = GTK_EDITABLE(focus);
        switch (role) {
        case StandardRole::Cut: gtk_editable_cut_clipboard(editable); break;
        case StandardRole::Copy: gtk_editable_copy_clipboard(editable); break;
        case StandardRole::Paste: gtk_editable_paste_clipboard(editable); break;
        // An end of -1 stands for the end of the text, whatever its length.
        case StandardRole::SelectAll: gtk_editable_select_region(editable, 0, -1); break;
        default: break;
        }
        return;
    }
    // The search for an ancestor starts at the widget itself, so a focused web view finds itself;
    // focus elsewhere gives null.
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
    // Leaving here keeps a null command from reaching the web view.
    default: return;
    }
    webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(view), command);
}

bool is_fullscreen(GtkWindow* window)
{
    // A window not yet realized has no GdkWindow and counts as not full screen.
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    return surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN);
}

} // namespace

std::optional<RolePresentation> present_role(StandardRole role)
{
    switch (role) {
    case StandardRole::About: return RolePresentation { 'A', {} };
    case StandardRole::Quit: return RolePresentation { 'Q', "CmdOrCtrl+Q" };
    case StandardRole::CloseWindow: return RolePresentation { 'C', "CmdOrCtrl+W" };
    // ShownOnly marks the six editing roles, Undo to SelectAll. The shortcuts window reads only
    // the accelerator, so the mark does not keep them off its list.
    case StandardRole::Undo: return RolePresentation { 'U', "CmdOrCtrl+Z", ShortcutUse::ShownOnly };
    case StandardRole::Redo: return RolePresentation { 'R', "CmdOrCtrl+Shift+Z", ShortcutUse::ShownOnly };
    case StandardRole::Cut: return RolePresentation { 't', "CmdOrCtrl+X", ShortcutUse::ShownOnly };
    case StandardRole::Copy: return RolePresentation { 'C', "CmdOrCtrl+C", ShortcutUse::ShownOnly };
    case StandardRole::Paste: return RolePresentation { 'P', "CmdOrCtrl+V", ShortcutUse::ShownOnly };
    case StandardRole::SelectAll: return RolePresentation { 'A', "CmdOrCtrl+A", ShortcutUse::ShownOnly };
    case StandardRole::ToggleFullScreen: return RolePresentation { 'S', "F11" };
    case StandardRole::Minimize: return RolePresentation { 'M', "CmdOrCtrl+M" };
    case StandardRole::Zoom: return RolePresentation { 'Z', {} };
    // The shortcuts window drops roles without a value first and then dereferences the result
    // unchecked, so a role must get the same answer on every call.
    case StandardRole::Services:
    case StandardRole::Hide:
    case StandardRole::HideOthers:
    case StandardRole::ShowAll: return std::nullopt;
    }
    // Reached only by a value outside the enumerators.
    return std::nullopt;
}

void run_role(StandardRole role, GtkWindow* window, const MenuActions& actions)
{
    switch (role) {
    case StandardRole::About: call(actions.about); break;
    case StandardRole::Quit: call(actions.quit); break;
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
    // The same four roles that present_role gives no presentation.
    case StandardRole::Services:
    case StandardRole::Hide:
    case StandardRole::HideOthers:
    case StandardRole::ShowAll: break;
    }
}

} // namespace kavetta::platform::gtk
