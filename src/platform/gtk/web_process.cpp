#include "platform/gtk/gtk_web_window.h"

#include <utility>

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
    // A page's element full screen ends with its process, and the view never says it has left it.
    if (std::exchange(self->m_page_full_screen, false)) {
        self->hide_passing_notice();
        gtk_window_unfullscreen(self->m_window);
    }
    // The program ends a web process only for a page that stopped answering.
    self->m_options.on_web_process_ended(
        *self, reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ? WebProcessEnd::ByProgram : WebProcessEnd::Unexpected);
}

} // namespace kavetta::platform::gtk
