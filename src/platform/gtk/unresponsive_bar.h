#pragma once

#include "platform/window_events.h"

#include <chrono>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

class Shell;

// The question above the page while the web process behind the view does not answer: whether to wait
// or to end it, made when first needed. After a wait it is asked again once the session's time is up.
class UnresponsiveBar {
public:
    // The question goes into `box` just above `page`.
    UnresponsiveBar(Shell& shell, GtkWidget* box, GtkWidget* page, WebKitWebView* view, WindowEvents& events);
    ~UnresponsiveBar();
    UnresponsiveBar(const UnresponsiveBar&) = delete;
    UnresponsiveBar& operator=(const UnresponsiveBar&) = delete;

    // Asks, naming the hosts of the pages that do not answer; takes the question away once the process
    // answers.
    void ask(const std::vector<std::string>& hosts);
    void hide();

private:
    void build();
    static void on_answer(GtkInfoBar*, int response, UnresponsiveBar* self);

    Shell& m_shell;
    GtkWidget* m_box;
    GtkWidget* m_page;
    WebKitWebView* m_view;
    WindowEvents& m_events;
    GtkWidget* m_bar = nullptr;
    GtkWidget* m_message = nullptr;
    GtkWidget* m_wait = nullptr;
    GtkWidget* m_end = nullptr;
    // After the user chose to wait, the time until the question comes again.
    guint m_wait_source = 0;
    std::chrono::milliseconds m_ask_again_after {};
};

} // namespace kavetta::platform::gtk
