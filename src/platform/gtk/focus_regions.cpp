#include "platform/gtk/gtk_web_window.h"

#include <vector>

namespace kavetta::platform::gtk {

namespace {

bool has_shown_child(GtkWidget* container)
{
    if (!container || !gtk_widget_get_visible(container))
        return false;
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(container));
    for (GList* child = children; child; child = child->next)
        if (gtk_widget_get_visible(GTK_WIDGET(child->data)))
            return true;
    return false;
}

bool holds(GtkWidget* region, GtkWidget* focus)
{
    return region && focus && (focus == region || gtk_widget_is_ancestor(focus, region));
}

} // namespace

void WebWindow::style_focus_rings()
{
    // The theme's own focus ring is a faint dotted line; the parts around the page, reached by F6 and Tab,
    // get a solid one in the theme's selection colour. A focused notice's text is selected when the focus
    // reaches it, and stays in the notice's own colours on a light wash of that colour, readable on both a
    // light and a dark theme.
    static const bool styled = [] {
        GRefPtr<GtkCssProvider> css(gtk_css_provider_new());
        gtk_css_provider_load_from_data(
            css.get(),
            ".kavetta-part button:focus, .kavetta-part entry:focus, .kavetta-part label:focus {"
            " outline: 2px solid @theme_selected_bg_color; outline-offset: 1px; }"
            " .kavetta-part label selection, .kavetta-part label:focus selection {"
            " background-color: alpha(@theme_selected_bg_color, 0.25); color: inherit; }",
            -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return true;
    }();
    (void)styled;
}

bool WebWindow::move_focus(FocusDirection direction)
{
    GtkWidget* focus = gtk_window_get_focus(m_window);
    FocusRegion current = FocusRegion::Page;
    if (holds(m_notice, focus))
        current = FocusRegion::Notice;
    else if (holds(m_find_bar, focus))
        current = FocusRegion::FindBar;
    else if (holds(m_downloads, focus))
        current = FocusRegion::Downloads;
    std::vector<FocusRegion> shown;
    if (m_notice && gtk_widget_get_visible(m_notice))
        shown.push_back(FocusRegion::Notice);
    if (gtk_widget_get_visible(m_find_bar))
        shown.push_back(FocusRegion::FindBar);
    if (has_shown_child(m_download_list))
        shown.push_back(FocusRegion::Downloads);

    switch (events().next_focus(current, shown, direction)) {
    case FocusRegion::Page: gtk_widget_grab_focus(GTK_WIDGET(m_view)); break;
    case FocusRegion::Notice:
        // The notice's first part is its message, which a screen reader then reads out.
        gtk_window_set_focus(m_window, nullptr);
        gtk_widget_child_focus(m_notice, GTK_DIR_TAB_FORWARD);
        break;
    case FocusRegion::FindBar: gtk_widget_grab_focus(m_find_entry); break;
    case FocusRegion::Downloads:
        gtk_window_set_focus(m_window, nullptr);
        gtk_widget_child_focus(m_downloads, GTK_DIR_TAB_FORWARD);
        break;
    }
    // The ring shows where the keys went, as after Tab.
    gtk_window_set_focus_visible(m_window, TRUE);
    return true;
}

} // namespace kavetta::platform::gtk
