#include "platform/gtk/gtk_web_window.h"

namespace kavetta::platform::gtk {

gboolean WebWindow::on_view_key(GtkWidget*, GdkEventKey* event, WebWindow* self)
{
    self->m_view_key = KeyEventIdentity { event->type, event->time, event->hardware_keycode };
    return FALSE;
}

bool WebWindow::is_returned_key(const GdkEventKey* event) const
{
    return m_view_key && *m_view_key == KeyEventIdentity { event->type, event->time, event->hardware_keycode };
}

gboolean WebWindow::on_returned_key(GtkWidget*, GdkEventKey* event, WebWindow* self)
{
    // The web view hands a key its page left unhandled back to the window, and lets the next key it gets
    // pass by unseen as that key's return. When the focus has left the view in the meantime (Ctrl+F
    // opened the find bar before a busy page answered the Control key), the returned key would reach
    // another widget, and the view would drop the first key the user gives it afterwards: the key goes
    // back to the view instead, which takes it as returned and gives it to no one.
    if (!self->is_returned_key(event) || gtk_window_get_focus(self->m_window) == GTK_WIDGET(self->m_view))
        return FALSE;
    gtk_widget_event(GTK_WIDGET(self->m_view), reinterpret_cast<GdkEvent*>(event));
    return TRUE;
}

} // namespace kavetta::platform::gtk
