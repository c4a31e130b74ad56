#pragma once

#include "platform/gtk/notice_bar.h"
#include "platform/gtk/unresponsive_bar.h"
#include "platform/window_events.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

// The bars between the menu bar and the page, each made when first needed: the notice about the page,
// and the question about a web process that does not answer.
class PageBars {
public:
    // The bars go into `box` just above `page`.
    PageBars(GtkWidget* box, GtkWidget* page, WebKitWebView* view, WindowEvents& events)
        : m_notice(box, page, view, events)
        , m_unresponsive(box, page, view, events)
    {
    }

    NoticeBar& notice() { return m_notice; }
    UnresponsiveBar& unresponsive() { return m_unresponsive; }

private:
    NoticeBar m_notice;
    UnresponsiveBar m_unresponsive;
};

} // namespace kavetta::platform::gtk
