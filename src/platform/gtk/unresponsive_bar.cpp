#include "platform/gtk/unresponsive_bar.h"

#include "platform/gtk/gtk_shell.h"

namespace kavetta::platform::gtk {

UnresponsiveBar::UnresponsiveBar(Shell& shell, GtkWidget* box, GtkWidget* page, WebKitWebView* view,
                                 WindowEvents& events)
    : m_shell(shell)
    , m_box(box)
    , m_page(page)
    , m_view(view)
    , m_events(events)
{
}

UnresponsiveBar::~UnresponsiveBar()
{
    hide();
}

void UnresponsiveBar::build()
{
    m_bar = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(m_bar), GTK_MESSAGE_QUESTION);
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
    int page_position = 0;
    gtk_container_child_get(GTK_CONTAINER(m_box), m_page, "position", &page_position, nullptr);
    gtk_box_reorder_child(GTK_BOX(m_box), m_bar, page_position);
}

void UnresponsiveBar::ask(const std::vector<std::string>& hosts)
{
    if (webkit_web_view_get_is_web_process_responsive(m_view)) {
        hide();
        return;
    }
    // A window whose user chose to wait asks again only when its time to wait is up.
    if (m_wait_source)
        return;
    const UnresponsiveQuestion question = m_events.unresponsive_question(hosts);
    if (!m_bar)
        build();
    gtk_label_set_text(GTK_LABEL(m_message), question.message.c_str());
    gtk_button_set_label(GTK_BUTTON(m_wait), question.wait_label.c_str());
    gtk_button_set_label(GTK_BUTTON(m_end), question.end_label.c_str());
    m_ask_again_after = question.ask_again_after;
    gtk_widget_show(m_bar);
}

void UnresponsiveBar::hide()
{
    if (m_wait_source) {
        g_source_remove(m_wait_source);
        m_wait_source = 0;
    }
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
    gtk_widget_hide(self->m_bar);
    if (self->m_wait_source)
        g_source_remove(self->m_wait_source);
    self->m_wait_source = g_timeout_add(static_cast<guint>(self->m_ask_again_after.count()),
                                        G_SOURCE_FUNC(+[](gpointer data) -> gboolean {
                                            auto* bar = static_cast<UnresponsiveBar*>(data);
                                            bar->m_wait_source = 0;
                                            bar->m_shell.ask_about_unresponsive_pages();
                                            return G_SOURCE_REMOVE;
                                        }),
                                        self);
}

} // namespace kavetta::platform::gtk
