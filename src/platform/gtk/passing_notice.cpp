/*
 * Shows a short message over the page and hides it when its time is up. The label is built once
 * and reused, and m_source holds the id of the one pending timer, or zero.
 */
#include "platform/gtk/passing_notice.h"

namespace kavetta::platform::gtk {

void PassingNoticeLabel::show(const PassingNotice& notice)
{
    if (!m_label) {
        // Over the page's top edge, with the toolkit's on-screen-display look, so that the page under it
        // neither moves nor loses a click.
        m_label = gtk_label_new(nullptr);
        gtk_label_set_line_wrap(GTK_LABEL(m_label), TRUE);
        gtk_style_context_add_class(gtk_widget_get_style_context(m_label), "app-notification");
        gtk_widget_set_halign(m_label, GTK_ALIGN_CENTER);
        gtk_widget_set_valign(m_label, GTK_ALIGN_START);
        // Keeps a gtk_widget_show_all on a parent from revealing the label when no notice is due.
        gtk_widget_set_no_show_all(m_label, TRUE);
        gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), m_label);
        gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(m_overlay), m_label, TRUE);
    }
    gtk_label_set_text(GTK_LABEL(m_label), notice.message.c_str());
    gtk_widget_show(m_label);
    if (m_source)
        g_source_remove(m_source);
    // A new notice restarts the wait: with 3000 ms each, notices at 0 and 2000 ms hide at 5000.
    m_source = g_timeout_add(static_cast<guint>(notice.shown_for.count()),
                             G_SOURCE_FUNC(+[](gpointer data) -> gboolean {
                                 auto* self = static_cast<PassingNoticeLabel*>(data);
                                 self->m_source = 0;
                                 self->hide();
                                 return G_SOURCE_REMOVE;
                             }),
                             this);
}

void PassingNoticeLabel::hide()
{
    // The destructor comes through here too, so no timer is left holding a pointer to a destroyed
    // object.
    if (m_source) {
        g_source_remove(m_source);
        m_source = 0;
    }
    if (m_label)
        gtk_widget_hide(m_label);
}

} // namespace kavetta::platform::gtk
