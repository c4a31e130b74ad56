#include "platform/gtk/gtk_web_window.h"

#include "base/translation.h"

namespace kavetta::platform::gtk {

GtkWidget* WebWindow::build_find_bar()
{
    m_find_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(m_find_bar), 4);
    m_find_entry = gtk_search_entry_new();
    gtk_entry_set_width_chars(GTK_ENTRY(m_find_entry), 30);
    m_find_label = gtk_label_new("");
    gtk_style_context_add_class(gtk_widget_get_style_context(m_find_bar), "kavetta-part");
    auto icon_button = [](const char* icon, const std::string& name) {
        GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
        gtk_widget_set_tooltip_text(button, name.c_str());
        atk_object_set_name(gtk_widget_get_accessible(button), name.c_str());
        return button;
    };
    const FindBarNames& names = m_options.find_bar_names;
    GtkWidget* previous = icon_button("go-up-symbolic", names.previous_match);
    GtkWidget* next = icon_button("go-down-symbolic", names.next_match);
    GtkWidget* close = icon_button("window-close-symbolic", names.close);
    gtk_button_set_relief(GTK_BUTTON(close), GTK_RELIEF_NONE);
    gtk_box_pack_start(GTK_BOX(m_find_bar), m_find_entry, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(m_find_bar), previous, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(m_find_bar), next, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(m_find_bar), m_find_label, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(m_find_bar), close, FALSE, FALSE, 0);
    gtk_widget_show_all(m_find_bar);
    // Shown by the find command only, not by the window's show_all.
    gtk_widget_set_no_show_all(m_find_bar, TRUE);
    gtk_widget_hide(m_find_bar);

    g_signal_connect(m_find_entry, "search-changed",
                     G_CALLBACK(+[](GtkSearchEntry*, WebWindow* self) { self->search(FindStep::Start); }), this);
    g_signal_connect(m_find_entry, "activate",
                     G_CALLBACK(+[](GtkEntry*, WebWindow* self) { self->search(FindStep::Next); }), this);
    g_signal_connect(m_find_entry, "stop-search",
                     G_CALLBACK(+[](GtkSearchEntry*, WebWindow* self) { self->close_find_bar(); }), this);
    // Shift+Enter goes back, as in browsers' find bars; the entry's own Enter goes on.
    g_signal_connect(m_find_entry, "key-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, WebWindow* self) -> gboolean {
                         const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
                         if (!enter || !(event->state & GDK_SHIFT_MASK))
                             return FALSE;
                         self->search(FindStep::Previous);
                         return TRUE;
                     }),
                     this);
    g_signal_connect(previous, "clicked",
                     G_CALLBACK(+[](GtkButton*, WebWindow* self) { self->search(FindStep::Previous); }), this);
    g_signal_connect(next, "clicked", G_CALLBACK(+[](GtkButton*, WebWindow* self) { self->search(FindStep::Next); }),
                     this);
    g_signal_connect(close, "clicked", G_CALLBACK(+[](GtkButton*, WebWindow* self) { self->close_find_bar(); }), this);
    return m_find_bar;
}

Result<void> WebWindow::find(FindStep step)
{
    const bool was_open = gtk_widget_get_visible(m_find_bar);
    gtk_widget_show(m_find_bar);
    if (step == FindStep::Start || !was_open) {
        gtk_widget_grab_focus(m_find_entry);
        gtk_editable_select_region(GTK_EDITABLE(m_find_entry), 0, -1);
    }
    const char* text = gtk_entry_get_text(GTK_ENTRY(m_find_entry));
    events().find_asked(step, was_open, !text || !*text);
    return {};
}

void WebWindow::search(FindStep step)
{
    const char* text = gtk_entry_get_text(GTK_ENTRY(m_find_entry));
    events().find_step(step, !text || !*text);
}

void WebWindow::search_page(PageSearch search)
{
    WebKitFindController* finder = webkit_web_view_get_find_controller(m_view);
    switch (search) {
    case PageSearch::New: {
        constexpr guint options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
        const char* text = gtk_entry_get_text(GTK_ENTRY(m_find_entry));
        webkit_find_controller_search(finder, text, options, G_MAXUINT);
        webkit_find_controller_count_matches(finder, text, options, G_MAXUINT);
        break;
    }
    case PageSearch::Next: webkit_find_controller_search_next(finder); break;
    case PageSearch::Previous: webkit_find_controller_search_previous(finder); break;
    case PageSearch::End: webkit_find_controller_search_finish(finder); break;
    }
}

void WebWindow::on_counted_matches(WebKitFindController*, guint count, WebWindow* self)
{
    self->events().matches_counted(count);
}

void WebWindow::show_find_status(std::string_view text)
{
    gtk_label_set_text(GTK_LABEL(m_find_label), std::string(text).c_str());
}

void WebWindow::close_find_bar()
{
    events().find_bar_closed();
    // The focus moves before the bar goes: GTK leaves a window whose focused widget was hidden with none.
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
    gtk_widget_hide(m_find_bar);
}

} // namespace kavetta::platform::gtk
