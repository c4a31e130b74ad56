#include "platform/gtk/gtk_web_window.h"

#include <algorithm>

namespace kavetta::platform::gtk {

namespace {

// Keys a page handles never come back, so the oldest are let go; a page busy for seconds under a held key
// has fewer than this many unanswered.
constexpr std::size_t unanswered_keys_kept = 256;

} // namespace

gboolean WebWindow::on_view_key(GtkWidget*, GdkEventKey* event, WebWindow* self)
{
    const KeyEventIdentity identity { event->type, event->time, event->hardware_keycode };
    auto& keys = self->m_view_keys;
    // The view answers its keys in order: a key coming back is answered, and so is every key before it.
    if (auto returned = std::ranges::find(keys, identity); returned != keys.end()) {
        keys.erase(keys.begin(), returned + 1);
        return FALSE;
    }
    keys.push_back(identity);
    if (keys.size() > unanswered_keys_kept)
        keys.pop_front();
    return FALSE;
}

bool WebWindow::is_returned_key(const GdkEventKey* event) const
{
    const KeyEventIdentity identity { event->type, event->time, event->hardware_keycode };
    return std::ranges::find(m_view_keys, identity) != m_view_keys.end();
}

bool WebWindow::page_takes_keys_first() const
{
    g_autoptr(GdkEvent) event = gtk_get_current_event();
    return m_page_editing && event && event->type == GDK_KEY_PRESS
        && gtk_window_get_focus(m_window) == GTK_WIDGET(m_view) && !is_returned_key(&event->key);
}

gboolean WebWindow::on_returned_key(GtkWidget* widget, GdkEventKey* event, WebWindow* self)
{
    // The web view hands a key its page left unhandled back to the window, and lets the next key it gets
    // pass by unseen as that key's return. When the focus has left the view in the meantime (Ctrl+F
    // opened the find bar before a busy page answered the Control key), the returned key would reach
    // another widget, and the view would drop the first key the user gives it afterwards: the key goes
    // back to the view instead, which takes it as returned and gives it to no one.
    if (gtk_window_get_focus(self->m_window) == GTK_WIDGET(self->m_view)) {
        // A shortcut the page saw first and left unhandled is the program's now. The view still gets the
        // key back afterwards, for the same reason.
        if (event->type != GDK_KEY_PRESS || !self->is_returned_key(event)
            || !gtk_window_activate_key(self->m_window, event))
            return FALSE;
        gtk_widget_event(GTK_WIDGET(self->m_view), reinterpret_cast<GdkEvent*>(event));
        return TRUE;
    }
    return hand_returned_key_to_view(widget, event, self);
}

gboolean WebWindow::hand_returned_key_to_view(GtkWidget*, GdkEventKey* event, WebWindow* self)
{
    // An open menu or a modal dialog holds the keyboard: a key handed back meanwhile goes to it, not to the
    // window.
    if (!self->is_returned_key(event))
        return FALSE;
    gtk_widget_event(GTK_WIDGET(self->m_view), reinterpret_cast<GdkEvent*>(event));
    return TRUE;
}

gboolean WebWindow::on_key_in_grab(GtkWidget*, GdkEventKey* event, GObject* view)
{
    auto* self = static_cast<WebWindow*>(g_object_get_data(view, window_key));
    return self ? hand_returned_key_to_view(nullptr, event, self) : FALSE;
}

void WebWindow::on_view_grab_notify(GtkWidget* view, gboolean was_grabbed, WebWindow* self)
{
    // A modal dialog (the print dialog, opened by Ctrl+P before the page answered the Control key) holds
    // the keyboard as a menu does. It holds it for every window, and it may outlive this one, so it finds
    // the window through the view.
    GtkWidget* grab = gtk_window_group_get_current_grab(gtk_window_get_group(self->m_window));
    const auto match = static_cast<GSignalMatchType>(G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA);
    if (was_grabbed || !grab
        || g_signal_handler_find(grab, match, 0, 0, nullptr, reinterpret_cast<gpointer>(on_key_in_grab), view))
        return;
    for (const char* signal : { "key-press-event", "key-release-event" })
        g_signal_connect_object(grab, signal, G_CALLBACK(on_key_in_grab), view, G_CONNECT_DEFAULT);
}

} // namespace kavetta::platform::gtk
