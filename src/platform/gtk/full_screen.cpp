#include "platform/gtk/gtk_web_window.h"

namespace kavetta::platform::gtk {

gboolean WebWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, WebWindow* self)
{
    // Full screen is the page's alone, whether F11, the menu or the page itself asked for it.
    if ((event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) && self->m_menu_bar)
        gtk_widget_set_visible(self->m_menu_bar, !(event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN));
    return FALSE;
}

gboolean WebWindow::on_key_press(GtkWidget* widget, GdkEventKey* event, WebWindow* self)
{
    // Escape leaves the window's full screen, unless a page shows an element full screen: the web view
    // ends that itself; nor while the find bar has the keys: Escape closes the bar first. The modifiers
    // that never change a key's meaning are let through.
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (event->keyval != GDK_KEY_Escape || modifiers != 0 || self->m_page_full_screen)
        return FALSE;
    if (GtkWidget* focus = gtk_window_get_focus(self->m_window);
        focus && gtk_widget_is_ancestor(focus, self->m_find_bar))
        return FALSE;
    GdkWindow* surface = gtk_widget_get_window(widget);
    if (!surface || !(gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN))
        return FALSE;
    gtk_window_unfullscreen(self->m_window);
    return TRUE;
}

} // namespace kavetta::platform::gtk
