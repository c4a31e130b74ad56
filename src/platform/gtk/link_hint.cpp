#include "platform/gtk/link_hint.h"

#include "platform/gtk/gref_ptr.h"

#include <algorithm>
#include <string>

namespace kavetta::platform::gtk {

LinkHint::LinkHint(GtkWidget* overlay, WebKitWebView* view, WindowEvents& events)
    : m_overlay(overlay)
    , m_view(view)
    , m_events(events)
{
    g_signal_connect(m_view, "mouse-target-changed", G_CALLBACK(on_mouse_target), this);
    g_signal_connect(m_view, "motion-notify-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventMotion* event, LinkHint* self) -> gboolean {
                         self->m_pointer.x = event->x;
                         self->m_pointer.y = event->y;
                         self->place();
                         return FALSE;
                     }),
                     this);
    // WebKit tells of no target when the pointer leaves the view, over the menu bar or out of the window.
    g_signal_connect(m_view, "leave-notify-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, LinkHint* self) -> gboolean {
                         self->m_events.link_hovered({});
                         return FALSE;
                     }),
                     this);
}

LinkHint::~LinkHint()
{
    g_signal_handlers_disconnect_by_data(m_view, this);
    g_signal_handlers_disconnect_by_data(m_overlay, this);
}

void LinkHint::on_mouse_target(WebKitWebView*, WebKitHitTestResult* hit, guint, LinkHint* self)
{
    const char* link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
    self->m_events.link_hovered(link ? link : "");
}

void LinkHint::show(std::string_view text)
{
    if (text.empty()) {
        if (m_label)
            gtk_widget_hide(m_label);
        return;
    }
    if (!m_label) {
        // A small label over the page's bottom left corner in the theme's own colours, as browsers show a
        // link's address; the pointer passes through it to the page.
        static const bool styled = [] {
            GRefPtr<GtkCssProvider> css(gtk_css_provider_new());
            gtk_css_provider_load_from_data(
                css.get(),
                "label.kavetta-link { background-color: @theme_base_color; color: @theme_text_color;"
                " border: 1px solid @borders; border-bottom: none; padding: 3px 8px; }"
                " label.kavetta-link.left { border-left: none; border-radius: 0 4px 0 0; }"
                " label.kavetta-link.right { border-right: none; border-radius: 4px 0 0 0; }",
                -1, nullptr);
            gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                                      GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
            return true;
        }();
        (void)styled;
        m_label = gtk_label_new(nullptr);
        gtk_style_context_add_class(gtk_widget_get_style_context(m_label), "kavetta-link");
        gtk_label_set_ellipsize(GTK_LABEL(m_label), PANGO_ELLIPSIZE_MIDDLE);
        gtk_label_set_single_line_mode(GTK_LABEL(m_label), TRUE);
        // At most about two thirds of a wide window; a long address gives up its middle.
        gtk_label_set_max_width_chars(GTK_LABEL(m_label), 90);
        gtk_widget_set_no_show_all(m_label, TRUE);
        // The hint's place and width are the session's, for where the pointer is.
        g_signal_connect(m_overlay, "get-child-position", G_CALLBACK(on_child_position), this);
        gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), m_label);
        gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(m_overlay), m_label, TRUE);
    }
    gtk_label_set_text(GTK_LABEL(m_label), std::string(text).c_str());
    gtk_widget_show(m_label);
    place();
}

void LinkHint::place()
{
    if (!m_label || !gtk_widget_get_visible(m_label))
        return;
    const int page_width = gtk_widget_get_allocated_width(m_overlay);
    const int page_height = gtk_widget_get_allocated_height(m_overlay);
    int width = 0;
    int height = 0;
    gtk_widget_get_preferred_width(m_label, nullptr, &width);
    width = std::min(width, page_width);
    gtk_widget_get_preferred_height_for_width(m_label, width, nullptr, &height);
    const bool right_to_left = gtk_widget_get_direction(m_label) == GTK_TEXT_DIR_RTL;
    m_place = m_events.link_hint_place({ double(page_width), double(page_height) }, { double(width), double(height) },
                                       right_to_left, m_pointer);
    // The side along the window's edge has no border, and the corner over the page is rounded.
    GtkStyleContext* style = gtk_widget_get_style_context(m_label);
    const bool on_the_left = (m_place.side == LinkHintSide::End) == right_to_left;
    gtk_style_context_remove_class(style, on_the_left ? "right" : "left");
    gtk_style_context_add_class(style, on_the_left ? "left" : "right");
    gtk_widget_queue_resize(m_label);
}

gboolean LinkHint::on_child_position(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation, LinkHint* self)
{
    if (child != self->m_label)
        return FALSE;
    const int page_width = gtk_widget_get_allocated_width(GTK_WIDGET(overlay));
    const int page_height = gtk_widget_get_allocated_height(GTK_WIDGET(overlay));
    int least = 0;
    int natural = 0;
    gtk_widget_get_preferred_width(child, &least, &natural);
    // No narrower than the label can be drawn: its padding and an ellipsis.
    const int width = std::max(least, std::min({ natural, page_width, static_cast<int>(self->m_place.width) }));
    int height = 0;
    gtk_widget_get_preferred_height_for_width(child, width, nullptr, &height);
    const bool right_to_left = gtk_widget_get_direction(child) == GTK_TEXT_DIR_RTL;
    const bool on_the_left = (self->m_place.side == LinkHintSide::End) == right_to_left;
    *allocation = { on_the_left ? 0 : page_width - width, page_height - height, width, height };
    return TRUE;
}

} // namespace kavetta::platform::gtk
