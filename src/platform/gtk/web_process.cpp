#include "platform/gtk/gtk_web_window.h"

namespace kavetta::platform::gtk {

void WebWindow::on_responsiveness(WebKitWebView* view, GParamSpec*, WebWindow* self)
{
    // WebKit finds a process unresponsive when it leaves the user's input unanswered for a few seconds,
    // and tells every view the process serves.
    if (webkit_web_view_get_is_web_process_responsive(view))
        return;
    if (self->m_options.on_web_process_unresponsive(self->address()))
        webkit_web_view_terminate_web_process(view);
}

void WebWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, WebWindow* self)
{
    self->stop_loader_pictures();
    self->stop_load_progress();
    // The program ends a web process only for a page that stopped answering.
    self->m_options.on_web_process_ended(
        *self, reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ? WebProcessEnd::ByProgram : WebProcessEnd::Unexpected);
}

} // namespace kavetta::platform::gtk
