#pragma once

#include "platform/window_events.h"

#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

// The question above the page while the web process behind the view does not answer: whether to wait
// or to end it, made when first needed. The session says when it is shown; a wait is told to it, and
// an end ends the process.
class UnresponsiveBar {
public:
    // The question goes into `box` just above `page`.
    UnresponsiveBar(GtkWidget* box, GtkWidget* page, WebKitWebView* view, WindowEvents& events);
    UnresponsiveBar(const UnresponsiveBar&) = delete;
    UnresponsiveBar& operator=(const UnresponsiveBar&) = delete;

    void show(const UnresponsiveQuestion& question);
    void hide();

private:
    void build();
    static void on_answer(GtkInfoBar*, int response, UnresponsiveBar* self);

    GtkWidget* m_box;
    GtkWidget* m_page;
    WebKitWebView* m_view;
    WindowEvents& m_events;
    GtkWidget* m_bar = nullptr;
    GtkWidget* m_message = nullptr;
    GtkWidget* m_wait = nullptr;
    GtkWidget* m_end = nullptr;
};

} // namespace kavetta::platform::gtk
