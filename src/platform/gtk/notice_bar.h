#pragma once

#include "platform/window_events.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

// The notice above the page, made when first needed: the session's message, a button that repeats a
// load (none when the notice has no retry label), a labelled button that closes it (none without its label)
// and a close button. Escape in the notice closes it; the focus in a notice that goes is the page's again.
class NoticeBar {
public:
    // The notice goes into `box` just above `page`, which shows `view`.
    NoticeBar(GtkWidget* box, GtkWidget* page, WebKitWebView* view, WindowEvents& events);
    NoticeBar(const NoticeBar&) = delete;
    NoticeBar& operator=(const NoticeBar&) = delete;

    void show(const Notice& notice);
    void hide();
    // The notice's bar, none before the first notice.
    GtkWidget* widget() const { return m_bar; }

private:
    void build();
    static void on_response(GtkInfoBar*, int response, NoticeBar* self);

    GtkWidget* m_box;
    GtkWidget* m_page;
    WebKitWebView* m_view;
    WindowEvents& m_events;
    GtkWidget* m_bar = nullptr;
    GtkWidget* m_message = nullptr;
    GtkWidget* m_retry = nullptr;
    GtkWidget* m_dismiss = nullptr;
    GtkWidget* m_close = nullptr;
};

} // namespace kavetta::platform::gtk
