#include "platform/gtk/gtk_web_window.h"

#include <utility>

namespace kavetta::platform::gtk {

gboolean WebWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, WebWindow* self)
{
    if (!(event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN))
        return FALSE;
    const bool full_screen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    // Full screen is the page's alone, whether F11, the menu or the page itself asked for it.
    if (self->m_menu_bar)
        gtk_widget_set_visible(self->m_menu_bar, !full_screen);
    self->events().window_full_screen_changed(full_screen);
    return FALSE;
}

gboolean WebWindow::on_full_screen_motion(GtkWidget* widget, GdkEventMotion* event, WebWindow* self)
{
    self->follow_full_screen_pointer(widget, event->x, event->y);
    return FALSE;
}

gboolean WebWindow::on_leave_bar_left(GtkWidget* widget, GdkEventCrossing* event, WebWindow* self)
{
    // The view gets no move of the pointer that leaves the bar for the page, only the bar's leaving: into
    // its own button, which is still the bar, or out of it.
    if (event->detail != GDK_NOTIFY_INFERIOR)
        self->follow_full_screen_pointer(widget, event->x, event->y);
    return FALSE;
}

void WebWindow::follow_full_screen_pointer(GtkWidget* widget, double widget_x, double widget_y)
{
    if (!m_leave_bar_offered)
        return;
    // The page's area starts at the screen's top edge while the window is full screen.
    int x = 0;
    int y = 0;
    if (!gtk_widget_translate_coordinates(widget, m_page_overlay, static_cast<int>(widget_x),
                                          static_cast<int>(widget_y), &x, &y))
        return;
    GtkWidget* bar = leave_bar();
    const bool shown = gtk_widget_get_visible(bar);
    int height = 0;
    gtk_widget_get_preferred_height(bar, nullptr, &height);
    gtk_widget_set_visible(bar, events().leave_bar_shown(y, shown, height));
}

GtkWidget* WebWindow::leave_bar()
{
    if (m_leave_bar)
        return m_leave_bar;
    static const bool styled = [] {
        GRefPtr<GtkCssProvider> css(gtk_css_provider_new());
        gtk_css_provider_load_from_data(css.get(),
                                        ".kavetta-leave-bar { background-color: @theme_bg_color;"
                                        " border-bottom: 1px solid @borders; padding: 4px; }",
                                        -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return true;
    }();
    (void)styled;
    // A bar across the top of the screen in the theme's colours, over the page rather than pushing it
    // down; an event box, so that the pointer's moves over it keep it.
    m_leave_bar = gtk_event_box_new();
    gtk_widget_add_events(m_leave_bar, GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(box), "kavetta-leave-bar");
    gtk_style_context_add_class(gtk_widget_get_style_context(box), "kavetta-part");
    GtkWidget* button = gtk_button_new_with_label(m_options.leave_full_screen_label.c_str());
    gtk_button_set_image(GTK_BUTTON(button),
                         gtk_image_new_from_icon_name("view-restore-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(button), TRUE);
    gtk_box_set_center_widget(GTK_BOX(box), button);
    gtk_container_add(GTK_CONTAINER(m_leave_bar), box);
    gtk_widget_show_all(box);
    gtk_widget_set_valign(m_leave_bar, GTK_ALIGN_START);
    gtk_widget_set_no_show_all(m_leave_bar, TRUE);
    g_signal_connect(button, "clicked",
                     G_CALLBACK(+[](GtkButton*, WebWindow* self) { gtk_window_unfullscreen(self->m_window); }), this);
    g_signal_connect(m_leave_bar, "motion-notify-event", G_CALLBACK(on_full_screen_motion), this);
    g_signal_connect(m_leave_bar, "leave-notify-event", G_CALLBACK(on_leave_bar_left), this);
    gtk_overlay_add_overlay(GTK_OVERLAY(m_page_overlay), m_leave_bar);
    return m_leave_bar;
}

gboolean WebWindow::on_key_press(GtkWidget* widget, GdkEventKey* event, WebWindow* self)
{
    // The modifiers that never change a key's meaning are let through. F6 moves between the window's
    // parts before the page sees it, as in GNOME programs; what Escape does is the session's.
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (event->keyval == GDK_KEY_F6 && (modifiers & ~GDK_SHIFT_MASK) == 0)
        return self->move_focus(modifiers ? FocusDirection::Backward : FocusDirection::Forward);
    if (event->keyval != GDK_KEY_Escape || modifiers != 0)
        return FALSE;
    GtkWidget* focus = gtk_window_get_focus(self->m_window);
    GdkWindow* surface = gtk_widget_get_window(widget);
    const bool full_screen = surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN);
    return self->events().escape_pressed(full_screen, focus && gtk_widget_is_ancestor(focus, self->m_find_bar));
}

void WebWindow::offer_leave_bar(bool offered)
{
    m_leave_bar_offered = offered;
    if (!offered && m_leave_bar)
        gtk_widget_hide(m_leave_bar);
}

void WebWindow::leave_full_screen()
{
    gtk_window_unfullscreen(m_window);
}

gboolean WebWindow::on_enter_full_screen(WebKitWebView*, WebWindow* self)
{
    self->events().page_full_screen_changed(true);
    return FALSE;
}

gboolean WebWindow::on_leave_full_screen(WebKitWebView*, WebWindow* self)
{
    self->events().page_full_screen_changed(false);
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
