#pragma once

#include "platform/window_events.h"

#include <gtk/gtk.h>

namespace kavetta::platform::gtk {

// The notice above the page, made when first needed: the session's message, a button that repeats a
// load (none when the notice has no retry label), a labelled button that closes it (none without its label)
// and a close button.
class NoticeBar {
public:
    // The notice goes into `box` just above `page`.
    NoticeBar(GtkWidget* box, GtkWidget* page, WindowEvents& events);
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
    WindowEvents& m_events;
    GtkWidget* m_bar = nullptr;
    GtkWidget* m_message = nullptr;
    GtkWidget* m_retry = nullptr;
    GtkWidget* m_dismiss = nullptr;
    GtkWidget* m_close = nullptr;
};

} // namespace kavetta::platform::gtk
