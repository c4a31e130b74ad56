#include "platform/gtk/leave_bar.h"

#include "platform/gtk/gref_ptr.h"

#include <utility>

namespace kavetta::platform::gtk {

LeaveBar::LeaveBar(GtkWindow* window, GtkWidget* overlay, WebKitWebView* view, std::string label, WindowEvents& events)
    : m_window(window)
    , m_overlay(overlay)
    , m_view(view)
    , m_label(std::move(label))
    , m_events(events)
{
    g_signal_connect(m_view, "motion-notify-event", G_CALLBACK(on_motion), this);
}

LeaveBar::~LeaveBar()
{
    g_signal_handlers_disconnect_by_data(m_view, this);
}

void LeaveBar::offer(bool offered)
{
    m_offered = offered;
    if (!offered && m_bar)
        gtk_widget_hide(m_bar);
}

gboolean LeaveBar::on_motion(GtkWidget* widget, GdkEventMotion* event, LeaveBar* self)
{
    self->follow_pointer(widget, event->x, event->y);
    return FALSE;
}

gboolean LeaveBar::on_bar_left(GtkWidget* widget, GdkEventCrossing* event, LeaveBar* self)
{
    // The view gets no move of the pointer that leaves the bar for the page, only the bar's leaving: into
    // its own button, which is still the bar, or out of it.
    if (event->detail != GDK_NOTIFY_INFERIOR)
        self->follow_pointer(widget, event->x, event->y);
    return FALSE;
}

void LeaveBar::follow_pointer(GtkWidget* widget, double widget_x, double widget_y)
{
    if (!m_offered)
        return;
    // The page's area starts at the screen's top edge while the window is full screen.
    int x = 0;
    int y = 0;
    if (!gtk_widget_translate_coordinates(widget, m_overlay, static_cast<int>(widget_x), static_cast<int>(widget_y), &x,
                                          &y))
        return;
    GtkWidget* bar = this->bar();
    const bool shown = gtk_widget_get_visible(bar);
    int height = 0;
    gtk_widget_get_preferred_height(bar, nullptr, &height);
    gtk_widget_set_visible(bar, m_events.leave_bar_shown(y, shown, height));
}

GtkWidget* LeaveBar::bar()
{
    if (m_bar)
        return m_bar;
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
    m_bar = gtk_event_box_new();
    gtk_widget_add_events(m_bar, GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(box), "kavetta-leave-bar");
    gtk_style_context_add_class(gtk_widget_get_style_context(box), "kavetta-part");
    GtkWidget* button = gtk_button_new_with_label(m_label.c_str());
    gtk_button_set_image(GTK_BUTTON(button),
                         gtk_image_new_from_icon_name("view-restore-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(button), TRUE);
    gtk_box_set_center_widget(GTK_BOX(box), button);
    gtk_container_add(GTK_CONTAINER(m_bar), box);
    gtk_widget_show_all(box);
    gtk_widget_set_valign(m_bar, GTK_ALIGN_START);
    gtk_widget_set_no_show_all(m_bar, TRUE);
    g_signal_connect(button, "clicked",
                     G_CALLBACK(+[](GtkButton*, LeaveBar* self) { gtk_window_unfullscreen(self->m_window); }), this);
    g_signal_connect(m_bar, "motion-notify-event", G_CALLBACK(on_motion), this);
    g_signal_connect(m_bar, "leave-notify-event", G_CALLBACK(on_bar_left), this);
    gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), m_bar);
    return m_bar;
}

} // namespace kavetta::platform::gtk
