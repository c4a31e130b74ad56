#include "platform/gtk/focus_regions.h"

#include "platform/gtk/download_rows.h"
#include "platform/gtk/find_bar.h"
#include "platform/gtk/gref_ptr.h"
#include "platform/gtk/notice_bar.h"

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

// The theme's own focus ring is a faint dotted line; the parts around the page, reached by F6 and Tab,
// get a solid one in the theme's selection colour. A focused notice's text is selected when the focus
// reaches it, and stays in the notice's own colours on a light wash of that colour, readable on both a
// light and a dark theme.
void style_focus_rings()
{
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

} // namespace

FocusRegions::FocusRegions(GtkWindow* window, WebKitWebView* view, const NoticeBar& notice, FindBar& find_bar,
                           const DownloadRows& downloads, WindowEvents& events)
    : m_window(window)
    , m_view(view)
    , m_notice(notice)
    , m_find_bar(find_bar)
    , m_downloads(downloads)
    , m_events(events)
{
    style_focus_rings();
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(on_key_press), this);
}

FocusRegions::~FocusRegions()
{
    g_signal_handlers_disconnect_by_data(m_window, this);
}

gboolean FocusRegions::on_key_press(GtkWidget*, GdkEventKey* event, FocusRegions* self)
{
    // The modifiers that never change a key's meaning are let through.
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (event->keyval != GDK_KEY_F6 || (modifiers & ~GDK_SHIFT_MASK) != 0)
        return FALSE;
    self->move(modifiers ? FocusDirection::Backward : FocusDirection::Forward);
    return TRUE;
}

void FocusRegions::move(FocusDirection direction)
{
    GtkWidget* focus = gtk_window_get_focus(m_window);
    GtkWidget* notice = m_notice.widget();
    GtkWidget* find_bar = m_find_bar.widget();
    GtkWidget* downloads = m_downloads.widget();
    FocusRegion current = FocusRegion::Page;
    if (holds(notice, focus))
        current = FocusRegion::Notice;
    else if (holds(find_bar, focus))
        current = FocusRegion::FindBar;
    else if (holds(downloads, focus))
        current = FocusRegion::Downloads;
    std::vector<FocusRegion> shown;
    if (notice && gtk_widget_get_visible(notice))
        shown.push_back(FocusRegion::Notice);
    if (gtk_widget_get_visible(find_bar))
        shown.push_back(FocusRegion::FindBar);
    if (has_shown_child(m_downloads.list()))
        shown.push_back(FocusRegion::Downloads);

    switch (m_events.next_focus(current, shown, direction)) {
    case FocusRegion::Page: gtk_widget_grab_focus(GTK_WIDGET(m_view)); break;
    case FocusRegion::Notice:
        // The notice's first part is its message, which a screen reader then reads out.
        gtk_window_set_focus(m_window, nullptr);
        gtk_widget_child_focus(notice, GTK_DIR_TAB_FORWARD);
        break;
    case FocusRegion::FindBar: m_find_bar.focus(); break;
    case FocusRegion::Downloads:
        gtk_window_set_focus(m_window, nullptr);
        gtk_widget_child_focus(downloads, GTK_DIR_TAB_FORWARD);
        break;
    }
    gtk_window_set_focus_visible(m_window, TRUE);
}

} // namespace kavetta::platform::gtk
