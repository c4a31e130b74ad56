#include "platform/gtk/link_hint.h"

#include "platform/gtk/gref_ptr.h"

#include <string>

namespace kavetta::platform::gtk {

LinkHint::LinkHint(GtkWidget* overlay, WebKitWebView* view, WindowEvents& events)
    : m_overlay(overlay)
    , m_view(view)
    , m_events(events)
{
    g_signal_connect(m_view, "mouse-target-changed", G_CALLBACK(on_mouse_target), this);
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
                " border: 1px solid @borders; border-left: none; border-bottom: none;"
                " border-radius: 0 4px 0 0; padding: 3px 8px; }",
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
        gtk_widget_set_halign(m_label, GTK_ALIGN_START);
        gtk_widget_set_valign(m_label, GTK_ALIGN_END);
        gtk_widget_set_no_show_all(m_label, TRUE);
        gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), m_label);
        gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(m_overlay), m_label, TRUE);
    }
    gtk_label_set_text(GTK_LABEL(m_label), std::string(text).c_str());
    gtk_widget_show(m_label);
}

} // namespace kavetta::platform::gtk
