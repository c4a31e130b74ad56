#include "platform/gtk/key_returns.h"

#include "platform/gtk/gtk_shell.h"

#include <algorithm>

namespace kavetta::platform::gtk {

namespace {

// Keys a page handles never come back, so the oldest are let go; a page busy for seconds under a held key
// has fewer than this many unanswered.
constexpr std::size_t unanswered_keys_kept = 256;

} // namespace

KeyReturns::KeyReturns(Shell& shell, GtkWindow* window, WebKitWebView* view, GtkWidget* menu_bar)
    : m_shell(shell)
    , m_window(window)
    , m_view(view)
{
    g_object_set_data(G_OBJECT(m_view), view_key, this);
    // A page learns of the user's activation from the presses that reach it; these handlers run before
    // the view's own.
    g_signal_connect(m_view, "button-press-event", G_CALLBACK(on_press), this);
    for (const char* signal : { "key-press-event", "key-release-event" }) {
        g_signal_connect(m_view, signal, G_CALLBACK(on_view_key), this);
        g_signal_connect(m_window, signal, G_CALLBACK(on_window_key), this);
        if (menu_bar) {
            g_signal_connect(menu_bar, signal, G_CALLBACK(hand_back_to_view), this);
            g_autoptr(GList) titles = gtk_container_get_children(GTK_CONTAINER(menu_bar));
            for (GList* title = titles; title; title = title->next)
                if (GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title->data)))
                    g_signal_connect(menu, signal, G_CALLBACK(hand_back_to_view), this);
        }
    }
    g_signal_connect(m_view, "grab-notify", G_CALLBACK(on_view_grab_notify), this);
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(on_press), this);
}

KeyReturns::~KeyReturns()
{
    g_object_set_data(G_OBJECT(m_view), view_key, nullptr);
    g_signal_handlers_disconnect_by_data(m_view, this);
}

gboolean KeyReturns::on_press(GtkWidget*, GdkEvent* event, KeyReturns* self)
{
    // A key the web view hands back unhandled is the same press again.
    if (event->type == GDK_KEY_PRESS && self->is_returned(&event->key))
        return FALSE;
    self->note_press();
    return FALSE;
}

void KeyReturns::note_press()
{
    m_last_press = m_shell.note_user_action();
}

gboolean KeyReturns::on_view_key(GtkWidget*, GdkEventKey* event, KeyReturns* self)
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

bool KeyReturns::is_returned(const GdkEventKey* event) const
{
    const KeyEventIdentity identity { event->type, event->time, event->hardware_keycode };
    return std::ranges::find(m_view_keys, identity) != m_view_keys.end();
}

bool KeyReturns::page_takes_keys_first() const
{
    g_autoptr(GdkEvent) event = gtk_get_current_event();
    return m_page_editing && event && event->type == GDK_KEY_PRESS
        && gtk_window_get_focus(m_window) == GTK_WIDGET(m_view) && !is_returned(&event->key);
}

gboolean KeyReturns::on_window_key(GtkWidget* widget, GdkEventKey* event, KeyReturns* self)
{
    // When the focus has left the view since the key was given to it (Ctrl+F opened the find bar before
    // a busy page answered the Control key), the returned key would reach another widget.
    if (gtk_window_get_focus(self->m_window) == GTK_WIDGET(self->m_view)) {
        // A shortcut the page saw first and left unhandled is the program's now. The view still gets the
        // key back afterwards, for the same reason.
        if (event->type != GDK_KEY_PRESS || !self->is_returned(event)
            || !gtk_window_activate_key(self->m_window, event))
            return FALSE;
        gtk_widget_event(GTK_WIDGET(self->m_view), reinterpret_cast<GdkEvent*>(event));
        return TRUE;
    }
    return hand_back_to_view(widget, event, self);
}

gboolean KeyReturns::hand_back_to_view(GtkWidget*, GdkEventKey* event, KeyReturns* self)
{
    // An open menu or a modal dialog holds the keyboard: a key handed back meanwhile goes to it, not to the
    // window. The view takes the key as returned and gives it to no one.
    if (!self->is_returned(event))
        return FALSE;
    gtk_widget_event(GTK_WIDGET(self->m_view), reinterpret_cast<GdkEvent*>(event));
    return TRUE;
}

gboolean KeyReturns::on_key_in_grab(GtkWidget*, GdkEventKey* event, GObject* view)
{
    auto* self = static_cast<KeyReturns*>(g_object_get_data(view, view_key));
    return self ? hand_back_to_view(nullptr, event, self) : FALSE;
}

void KeyReturns::on_view_grab_notify(GtkWidget* view, gboolean was_grabbed, KeyReturns* self)
{
    // A modal dialog (the print dialog, opened by Ctrl+P before the page answered the Control key) holds
    // the keyboard as a menu does. It holds it for the window it belongs to, whose group it joined, and
    // it may outlive that window, so it finds the tracker through the view.
    GtkWidget* grab = gtk_window_group_get_current_grab(gtk_window_get_group(self->m_window));
    const auto match = static_cast<GSignalMatchType>(G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA);
    if (was_grabbed || !grab
        || g_signal_handler_find(grab, match, 0, 0, nullptr, reinterpret_cast<gpointer>(on_key_in_grab), view))
        return;
    for (const char* signal : { "key-press-event", "key-release-event" })
        g_signal_connect_object(grab, signal, G_CALLBACK(on_key_in_grab), view, G_CONNECT_DEFAULT);
}

} // namespace kavetta::platform::gtk
