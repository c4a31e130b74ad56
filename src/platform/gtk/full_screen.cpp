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
    // The modifiers that never change a key's meaning are let through. F6 moves between the window's
    // parts before the page sees it, as in GNOME programs.
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (event->keyval == GDK_KEY_F6 && (modifiers & ~GDK_SHIFT_MASK) == 0)
        return self->move_focus(modifiers ? FocusDirection::Backward : FocusDirection::Forward);
    // Escape leaves the window's full screen, unless a page shows an element full screen: the web view
    // ends that itself; nor while the find bar has the keys: Escape closes the bar first.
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

gboolean WebWindow::on_enter_full_screen(WebKitWebView*, WebWindow* self)
{
    self->m_page_full_screen = true;
    if (auto notice = self->m_options.on_page_full_screen(self->address()))
        self->show_passing_notice(*notice);
    return FALSE;
}

gboolean WebWindow::on_leave_full_screen(WebKitWebView*, WebWindow* self)
{
    self->m_page_full_screen = false;
    self->hide_passing_notice();
    return FALSE;
}

void WebWindow::show_passing_notice(const PassingNotice& notice)
{
    if (!m_passing_notice) {
        // Over the page's top edge, with the toolkit's on-screen-display look, so that the page under it
        // neither moves nor loses a click.
        m_passing_notice = gtk_label_new(nullptr);
        gtk_label_set_line_wrap(GTK_LABEL(m_passing_notice), TRUE);
        gtk_style_context_add_class(gtk_widget_get_style_context(m_passing_notice), "app-notification");
        gtk_widget_set_halign(m_passing_notice, GTK_ALIGN_CENTER);
        gtk_widget_set_valign(m_passing_notice, GTK_ALIGN_START);
        gtk_widget_set_no_show_all(m_passing_notice, TRUE);
        gtk_overlay_add_overlay(GTK_OVERLAY(m_page_overlay), m_passing_notice);
        gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(m_page_overlay), m_passing_notice, TRUE);
    }
    gtk_label_set_text(GTK_LABEL(m_passing_notice), notice.message.c_str());
    gtk_widget_show(m_passing_notice);
    if (m_passing_notice_source)
        g_source_remove(m_passing_notice_source);
    m_passing_notice_source = g_timeout_add(static_cast<guint>(notice.shown_for.count()),
                                            G_SOURCE_FUNC(+[](gpointer data) -> gboolean {
                                                auto* window = static_cast<WebWindow*>(data);
                                                window->m_passing_notice_source = 0;
                                                window->hide_passing_notice();
                                                return G_SOURCE_REMOVE;
                                            }),
                                            this);
}

void WebWindow::hide_passing_notice()
{
    if (m_passing_notice_source) {
        g_source_remove(m_passing_notice_source);
        m_passing_notice_source = 0;
    }
    if (m_passing_notice)
        gtk_widget_hide(m_passing_notice);
}

} // namespace kavetta::platform::gtk
