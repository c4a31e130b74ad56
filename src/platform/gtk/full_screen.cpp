/*
 * Listens to the view and the window and passes their full-screen changes and the Escape key on to
 * `m_events`. A page's full screen comes from the view's signals and the window's from its state
 * event, so the two are reported separately. `leave` only makes a request; the menu bar and the
 * session follow when the state event arrives.
 */
#include "platform/gtk/full_screen.h"

#include "platform/gtk/find_bar.h"

namespace kavetta::platform::gtk {

FullScreen::FullScreen(GtkWindow* window, WebKitWebView* view, GtkWidget* menu_bar, GtkWidget* overlay,
                       const std::string& leave_label, const FindBar& find_bar, WindowEvents& events)
    : m_window(window)
    , m_view(view)
    , m_menu_bar(menu_bar)
    , m_find_bar(find_bar)
    , m_events(events)
    , m_leave_bar(window, overlay, view, leave_label, events)
{
    // FALSE lets WebKit carry on with the change; TRUE would stop it.
    g_signal_connect(m_view, "enter-fullscreen", G_CALLBACK(+[](WebKitWebView*, FullScreen* self) -> gboolean {
                         self->m_events.page_full_screen_changed(true);
                         return FALSE;
                     }),
                     this);
    g_signal_connect(m_view, "leave-fullscreen", G_CALLBACK(+[](WebKitWebView*, FullScreen* self) -> gboolean {
                         self->m_events.page_full_screen_changed(false);
                         return FALSE;
                     }),
                     this);
    g_signal_connect(m_window, "window-state-event", G_CALLBACK(on_window_state), this);
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(on_key_press), this);
}

FullScreen::~FullScreen()
{
    g_signal_handlers_disconnect_by_data(m_view, this);
    g_signal_handlers_disconnect_by_data(m_window, this);
}

gboolean FullScreen::on_window_state(GtkWidget*, GdkEventWindowState* event, FullScreen* self)
{
    // State events also come for changes such as maximising or losing the focus; only a change of
    // the full-screen bit goes on.
    if (!(event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN))
        return FALSE;
    const bool full_screen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    // Full screen is the page's alone, whether F11, the menu or the page itself asked for it.
    if (self->m_menu_bar)
        gtk_widget_set_visible(self->m_menu_bar, !full_screen);
    self->m_events.window_full_screen_changed(full_screen);
    return FALSE;
}

gboolean FullScreen::on_key_press(GtkWidget* widget, GdkEventKey* event, FullScreen* self)
{
    // What Escape does is the session's. The modifiers that never change a key's meaning are let through.
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (event->keyval != GDK_KEY_Escape || modifiers != 0)
        return FALSE;
    GdkWindow* surface = gtk_widget_get_window(widget);
    // A window that is not yet realised has no GdkWindow and counts as not full screen.
    const bool full_screen = surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN);
    // The answer decides whether the key goes further: TRUE keeps Escape from the focused widget,
    // such as the find bar's entry, which would close the bar on it.
    return self->m_events.escape_pressed(full_screen, self->m_find_bar.has_keys(self->m_window));
}

void FullScreen::leave()
{
    gtk_window_unfullscreen(m_window);
}

} // namespace kavetta::platform::gtk
