/*
 * Puts an info bar above the page that asks whether to wait for the web process or end it. The
 * first question builds the widgets; later ones only change the texts and show the bar again. The
 * answer returns through the response signal: a rejection terminates the process behind the view,
 * and any other response is reported to the window events as a wait. Neither answer hides the bar;
 * a call to hide does that.
 */
#include "platform/gtk/unresponsive_bar.h"

namespace kavetta::platform::gtk {

UnresponsiveBar::UnresponsiveBar(GtkWidget* box, GtkWidget* page, WebKitWebView* view, WindowEvents& events)
    : m_box(box)
    , m_page(page)
    , m_view(view)
    , m_events(events)
{
}

void UnresponsiveBar::build()
{
    m_bar = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(m_bar), GTK_MESSAGE_QUESTION);
    // Keeps a show_all on the window from revealing the bar before it has a question, which is why
    // show makes it visible itself.
    gtk_widget_set_no_show_all(m_bar, TRUE);
    m_message = gtk_label_new(nullptr);
    gtk_label_set_line_wrap(GTK_LABEL(m_message), TRUE);
    gtk_label_set_xalign(GTK_LABEL(m_message), 0);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(m_bar))), m_message);
    // Waiting comes first, and is what Enter chooses.
    m_wait = gtk_info_bar_add_button(GTK_INFO_BAR(m_bar), "", GTK_RESPONSE_CANCEL);
    m_end = gtk_info_bar_add_button(GTK_INFO_BAR(m_bar), "", GTK_RESPONSE_REJECT);
    gtk_info_bar_set_default_response(GTK_INFO_BAR(m_bar), GTK_RESPONSE_CANCEL);
    gtk_widget_show(m_message);
    g_signal_connect(m_bar, "response", G_CALLBACK(on_answer), this);
    // Above the page, below the menu bar, like the notice.
    gtk_box_pack_start(GTK_BOX(m_box), m_bar, FALSE, FALSE, 0);
    // Taking the page's own index pushes the page down by one: with the page at 1 and the bar
    // appended at 2, the bar moves to 1 and the page to 2.
    int page_position = 0;
    gtk_container_child_get(GTK_CONTAINER(m_box), m_page, "position", &page_position, nullptr);
    gtk_box_reorder_child(GTK_BOX(m_box), m_bar, page_position);
}

void UnresponsiveBar::show(const UnresponsiveQuestion& question)
{
    if (!m_bar)
        build();
    gtk_label_set_text(GTK_LABEL(m_message), question.message.c_str());
    gtk_button_set_label(GTK_BUTTON(m_wait), question.wait_label.c_str());
    gtk_button_set_label(GTK_BUTTON(m_end), question.end_label.c_str());
    gtk_widget_show(m_bar);
}

void UnresponsiveBar::hide()
{
    if (m_bar)
        gtk_widget_hide(m_bar);
}

void UnresponsiveBar::on_answer(GtkInfoBar*, int response, UnresponsiveBar* self)
{
    if (response == GTK_RESPONSE_REJECT) {
        // The views that share the process end with it, each told as ended by the program.
        webkit_web_view_terminate_web_process(self->m_view);
        return;
    }
    self->m_events.unresponsive_wait_chosen();
}

} // namespace kavetta::platform::gtk
