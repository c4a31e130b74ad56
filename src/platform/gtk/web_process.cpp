#include "platform/gtk/gtk_shell.h"
#include "platform/gtk/gtk_web_window.h"

#include <utility>

namespace kavetta::platform::gtk {

void WebWindow::on_responsiveness(WebKitWebView*, GParamSpec*, WebWindow* self)
{
    // WebKit finds a process unresponsive when it leaves the user's input unanswered for a few seconds,
    // and tells every view the process serves, one after another: each time, every window's question is
    // brought up to date with the hosts of all the pages that do not answer.
    self->m_shell.ask_about_unresponsive_pages();
}

bool WebWindow::is_answering() const
{
    return webkit_web_view_get_is_web_process_responsive(m_view);
}

void WebWindow::ask_while_unresponsive(const std::vector<std::string>& hosts)
{
    if (is_answering()) {
        hide_unresponsive_question();
        return;
    }
    // A window whose user chose to wait asks again only when its time to wait is up.
    if (m_unresponsive_wait_source)
        return;
    const UnresponsiveQuestion question = events().unresponsive_question(hosts);
    if (!m_unresponsive_question) {
        m_unresponsive_question = gtk_info_bar_new();
        gtk_info_bar_set_message_type(GTK_INFO_BAR(m_unresponsive_question), GTK_MESSAGE_QUESTION);
        gtk_widget_set_no_show_all(m_unresponsive_question, TRUE);
        m_unresponsive_label = gtk_label_new(nullptr);
        gtk_label_set_line_wrap(GTK_LABEL(m_unresponsive_label), TRUE);
        gtk_label_set_xalign(GTK_LABEL(m_unresponsive_label), 0);
        gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(m_unresponsive_question))),
                          m_unresponsive_label);
        // Waiting comes first, and is what Enter chooses.
        m_unresponsive_wait = gtk_info_bar_add_button(GTK_INFO_BAR(m_unresponsive_question), "", GTK_RESPONSE_CANCEL);
        m_unresponsive_end = gtk_info_bar_add_button(GTK_INFO_BAR(m_unresponsive_question), "", GTK_RESPONSE_REJECT);
        gtk_info_bar_set_default_response(GTK_INFO_BAR(m_unresponsive_question), GTK_RESPONSE_CANCEL);
        gtk_widget_show(m_unresponsive_label);
        g_signal_connect(m_unresponsive_question, "response", G_CALLBACK(on_unresponsive_answer), this);
        // Above the page, below the menu bar, like the notice.
        gtk_box_pack_start(GTK_BOX(m_box), m_unresponsive_question, FALSE, FALSE, 0);
        int page_position = 0;
        gtk_container_child_get(GTK_CONTAINER(m_box), m_page_overlay, "position", &page_position, nullptr);
        gtk_box_reorder_child(GTK_BOX(m_box), m_unresponsive_question, page_position);
    }
    gtk_label_set_text(GTK_LABEL(m_unresponsive_label), question.message.c_str());
    gtk_button_set_label(GTK_BUTTON(m_unresponsive_wait), question.wait_label.c_str());
    gtk_button_set_label(GTK_BUTTON(m_unresponsive_end), question.end_label.c_str());
    m_unresponsive_ask_again_after = question.ask_again_after;
    gtk_widget_show(m_unresponsive_question);
}

void WebWindow::hide_unresponsive_question()
{
    if (m_unresponsive_wait_source) {
        g_source_remove(m_unresponsive_wait_source);
        m_unresponsive_wait_source = 0;
    }
    if (m_unresponsive_question)
        gtk_widget_hide(m_unresponsive_question);
}

void WebWindow::on_unresponsive_answer(GtkInfoBar*, int response, WebWindow* self)
{
    if (response == GTK_RESPONSE_REJECT) {
        // The views that share the process end with it, each told as ended by the program.
        webkit_web_view_terminate_web_process(self->m_view);
        return;
    }
    gtk_widget_hide(self->m_unresponsive_question);
    if (self->m_unresponsive_wait_source)
        g_source_remove(self->m_unresponsive_wait_source);
    self->m_unresponsive_wait_source = g_timeout_add(static_cast<guint>(self->m_unresponsive_ask_again_after.count()),
                                                     G_SOURCE_FUNC(+[](gpointer data) -> gboolean {
                                                         auto* window = static_cast<WebWindow*>(data);
                                                         window->m_unresponsive_wait_source = 0;
                                                         window->m_shell.ask_about_unresponsive_pages();
                                                         return G_SOURCE_REMOVE;
                                                     }),
                                                     self);
}

void WebWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, WebWindow* self)
{
    self->stop_loader_pictures();
    self->stop_load_progress();
    self->hide_unresponsive_question();
    // The program ends a web process only at the user's answer to the question.
    self->events().web_process_ended(reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ? WebProcessEnd::ByProgram
                                                                                    : WebProcessEnd::Unexpected);
}

} // namespace kavetta::platform::gtk
