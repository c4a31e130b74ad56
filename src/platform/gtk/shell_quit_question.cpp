// The question the shell asks before the user's quit, or the close of the last window, stops running
// downloads.

#include "platform/gtk/gtk_shell.h"

namespace kavetta::platform::gtk {

void Shell::set_quit_question(std::function<std::optional<QuitQuestion>(unsigned running_downloads)> question)
{
    m_quit.question = std::move(question);
}

void Shell::quit_by_user(GtkWindow* parent)
{
    auto question = m_quit.question ? m_quit.question(m_running_downloads->count) : std::nullopt;
    if (question)
        show_quit_question(parent, *question);
    else
        quit();
}

bool Shell::would_ask_before_closing(const WebWindow& window) const
{
    return m_windows.size() == 1 && m_windows.front().get() == &window && m_quit.question
        && m_quit.question(m_running_downloads->count).has_value();
}

bool Shell::asks_before_closing(WebWindow& window)
{
    if (m_windows.size() != 1 || m_windows.front().get() != &window || !m_quit.question)
        return false;
    auto question = m_quit.question(m_running_downloads->count);
    if (question)
        show_quit_question(window.gtk_window(), *question);
    return question.has_value();
}

void Shell::ask_again_about_quitting()
{
    if (!m_quit.dialog || !m_quit.question)
        return;
    // The question follows the downloads while it is open: its number stays true, and once none runs
    // there is nothing left to lose, so the quit the user asked for goes ahead.
    auto question = m_quit.question(m_running_downloads->count);
    if (!question) {
        gtk_widget_destroy(m_quit.dialog);
        quit();
        return;
    }
    g_object_set(m_quit.dialog, "text", question->message.c_str(), "secondary-text", question->detail.c_str(), nullptr);
}

void Shell::show_quit_question(GtkWindow* parent, const QuitQuestion& question)
{
    if (m_quit.dialog) {
        gtk_window_present(GTK_WINDOW(m_quit.dialog));
        return;
    }
    // Modal, as a browser's question before it closes with downloads running; the system's quit cancels
    // it as any modal dialog (see quit), and Escape or closing it is the same as staying.
    m_quit.dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
        GTK_BUTTONS_NONE, "%s", question.message.c_str());
    g_object_add_weak_pointer(G_OBJECT(m_quit.dialog), reinterpret_cast<gpointer*>(&m_quit.dialog));
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(m_quit.dialog), "%s", question.detail.c_str());
    GtkWidget* stay = gtk_dialog_add_button(GTK_DIALOG(m_quit.dialog), question.stay_label.c_str(),
                                            GTK_RESPONSE_CANCEL);
    GtkWidget* quit_button = gtk_dialog_add_button(GTK_DIALOG(m_quit.dialog), question.quit_label.c_str(),
                                                   GTK_RESPONSE_ACCEPT);
    gtk_style_context_add_class(gtk_widget_get_style_context(quit_button), GTK_STYLE_CLASS_DESTRUCTIVE_ACTION);
    gtk_dialog_set_default_response(GTK_DIALOG(m_quit.dialog), GTK_RESPONSE_CANCEL);
    g_signal_connect(m_quit.dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, int response, Shell* shell) {
                         gtk_widget_destroy(GTK_WIDGET(dialog));
                         if (response == GTK_RESPONSE_ACCEPT)
                             shell->quit();
                     }),
                     this);
    gtk_widget_show_all(m_quit.dialog);
    // The message's labels take the focus otherwise, and show their text selected.
    gtk_widget_grab_focus(stay);
    gtk_window_present(GTK_WINDOW(m_quit.dialog));
}

} // namespace kavetta::platform::gtk
