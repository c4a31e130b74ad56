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

void WebWindow::show_unresponsive_question(const UnresponsiveQuestion& question)
{
    m_bars->unresponsive().show(question);
}

void WebWindow::hide_unresponsive_question()
{
    m_bars->unresponsive().hide();
}

void WebWindow::tell_unresponsive_pages()
{
    m_shell.ask_about_unresponsive_pages();
}

bool WebWindow::is_answering() const
{
    return webkit_web_view_get_is_web_process_responsive(m_view);
}

void WebWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, WebWindow* self)
{
    self->m_overlays->picture().stop();
    self->m_overlays->progress().stop();
    // The program ends a web process only at the user's answer to the question.
    self->events().web_process_ended(reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ? WebProcessEnd::ByProgram
                                                                                    : WebProcessEnd::Unexpected);
}

} // namespace kavetta::platform::gtk
