/*
 * Lays out a row of GTK widgets and passes what the user does in it on to `m_events`, without
 * starting a search itself. Typing, Enter and the step buttons end in `step`, the window's command
 * in `find`; both report the step and whether the entry is empty. `search` then drives the view's
 * WebKitFindController with the entry's text, and the controller's results come back as signals
 * that `on_counted_matches` hands to `m_events`.
 */
#include "platform/gtk/find_bar.h"

#include <string>

namespace kavetta::platform::gtk {

FindBar::FindBar(WebKitWebView* view, WindowEvents& events, const FindBarNames& names) : m_view(view), m_events(events)
{
    m_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(m_bar), 4);
    m_entry = gtk_search_entry_new();
    gtk_entry_set_width_chars(GTK_ENTRY(m_entry), 30);
    m_status = gtk_label_new("");
    gtk_style_context_add_class(gtk_widget_get_style_context(m_bar), "kavetta-part");
    // The buttons show only their icons; their names are for the tooltips and for assistive technology,
    // which would otherwise read out the icons' names ("Up", "Down").
    auto icon_button = [](const char* icon, const std::string& name) {
        GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
        gtk_widget_set_tooltip_text(button, name.c_str());
        atk_object_set_name(gtk_widget_get_accessible(button), name.c_str());
        return button;
    };
    GtkWidget* previous = icon_button("go-up-symbolic", names.previous_match);
    GtkWidget* next = icon_button("go-down-symbolic", names.next_match);
    GtkWidget* close = icon_button("window-close-symbolic", names.close);
    gtk_button_set_relief(GTK_BUTTON(close), GTK_RELIEF_NONE);
    gtk_box_pack_start(GTK_BOX(m_bar), m_entry, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(m_bar), previous, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(m_bar), next, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(m_bar), m_status, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(m_bar), close, FALSE, FALSE, 0);
    // The children are shown once here, so that showing `m_bar` alone later brings up the whole
    // bar. This has to come before the no-show-all flag, which makes gtk_widget_show_all skip the
    // widget.
    gtk_widget_show_all(m_bar);
    // Shown by the find command only, not by the window's show_all.
    gtk_widget_set_no_show_all(m_bar, TRUE);
    gtk_widget_hide(m_bar);

    // GtkSearchEntry sends search-changed a short while after the last edit, so a quickly typed
    // word gives one Start step rather than one for each letter.
    g_signal_connect(m_entry, "search-changed",
                     G_CALLBACK(+[](GtkSearchEntry*, FindBar* self) { self->step(FindStep::Start); }), this);
    g_signal_connect(m_entry, "activate", G_CALLBACK(+[](GtkEntry*, FindBar* self) { self->step(FindStep::Next); }),
                     this);
    g_signal_connect(m_entry, "stop-search", G_CALLBACK(+[](GtkSearchEntry*, FindBar* self) { self->close(); }), this);
    // Shift+Enter goes back, as in browsers' find bars; the entry's own Enter goes on.
    g_signal_connect(m_entry, "key-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, FindBar* self) -> gboolean {
                         const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
                         if (!enter || !(event->state & GDK_SHIFT_MASK))
                             return FALSE;
                         self->step(FindStep::Previous);
                         return TRUE;
                     }),
                     this);
    g_signal_connect(previous, "clicked",
                     G_CALLBACK(+[](GtkButton*, FindBar* self) { self->step(FindStep::Previous); }), this);
    g_signal_connect(next, "clicked", G_CALLBACK(+[](GtkButton*, FindBar* self) { self->step(FindStep::Next); }), this);
    g_signal_connect(close, "clicked", G_CALLBACK(+[](GtkButton*, FindBar* self) { self->close(); }), this);

    WebKitFindController* finder = webkit_web_view_get_find_controller(m_view);
    g_signal_connect(finder, "counted-matches", G_CALLBACK(on_counted_matches), this);
    // A search without a match is reported as a count of 0, by the same path as a counted result.
    g_signal_connect(finder, "failed-to-find-text",
                     G_CALLBACK(+[](WebKitFindController*, FindBar* self) { on_counted_matches(nullptr, 0, self); }),
                     this);
}

FindBar::~FindBar()
{
    // The controller belongs to the view and can outlive the bar, so no handler on it may keep
    // `this`. The view must still exist at this point.
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(m_view), this);
}

bool FindBar::text_empty() const
{
    const char* text = gtk_entry_get_text(GTK_ENTRY(m_entry));
    return !text || !*text;
}

void FindBar::find(FindStep step)
{
    // Read before the bar is shown, or it would be true every time.
    const bool was_open = gtk_widget_get_visible(m_bar);
    gtk_widget_show(m_bar);
    // With the bar open, Next and Previous leave the focus where it is; with it hidden, they move
    // it to the entry as Start does. Selecting the whole text lets typing replace it.
    if (step == FindStep::Start || !was_open) {
        gtk_widget_grab_focus(m_entry);
        gtk_editable_select_region(GTK_EDITABLE(m_entry), 0, -1);
    }
    m_events.find_asked(step, was_open, text_empty());
}

void FindBar::step(FindStep step)
{
    m_events.find_step(step, text_empty());
}

void FindBar::search(PageSearch search)
{
    WebKitFindController* finder = webkit_web_view_get_find_controller(m_view);
    switch (search) {
    case PageSearch::New: {
        constexpr guint options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
        const char* text = gtk_entry_get_text(GTK_ENTRY(m_entry));
        // G_MAXUINT sets no practical limit on the matches. Both calls take the same text and
        // options, so that the number counted fits the matches being searched; it arrives later,
        // by the counted-matches signal.
        webkit_find_controller_search(finder, text, options, G_MAXUINT);
        webkit_find_controller_count_matches(finder, text, options, G_MAXUINT);
        break;
    }
    // Next and Previous carry no text: they go on from the controller's last search, so a New has
    // to come first.
    case PageSearch::Next: webkit_find_controller_search_next(finder); break;
    case PageSearch::Previous: webkit_find_controller_search_previous(finder); break;
    case PageSearch::End: webkit_find_controller_search_finish(finder); break;
    }
}

void FindBar::on_counted_matches(WebKitFindController*, guint count, FindBar* self)
{
    self->m_events.matches_counted(count);
}

void FindBar::show_status(std::string_view text)
{
    // A string_view need not end in a null byte, which gtk_label_set_text relies on, hence the
    // copy.
    gtk_label_set_text(GTK_LABEL(m_status), std::string(text).c_str());
}

bool FindBar::has_keys(GtkWindow* window) const
{
    GtkWidget* focus = gtk_window_get_focus(window);
    return focus && gtk_widget_is_ancestor(focus, m_bar);
}

void FindBar::focus()
{
    gtk_widget_grab_focus(m_entry);
}

void FindBar::close()
{
    m_events.find_bar_closed();
    // The focus moves before the bar goes: GTK leaves a window whose focused widget was hidden with none.
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
    gtk_widget_hide(m_bar);
}

} // namespace kavetta::platform::gtk
