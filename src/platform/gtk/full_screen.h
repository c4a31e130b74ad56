#pragma once

#include "platform/gtk/leave_bar.h"
#include "platform/window_events.h"

#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

class FindBar;

// A window's full screen: the menu bar hidden while the window is full screen, whether F11, the menu or
// a page asked for it; the window's full screen and a page's own told to the session; Escape given to the
// session; the bar that leaves the user's full screen.
class FullScreen {
public:
    // The leave bar goes over the page in `overlay`, with the button's label.
    FullScreen(GtkWindow* window, WebKitWebView* view, GtkWidget* menu_bar, GtkWidget* overlay,
               const std::string& leave_label, const FindBar& find_bar, WindowEvents& events);
    ~FullScreen();
    FullScreen(const FullScreen&) = delete;
    FullScreen& operator=(const FullScreen&) = delete;

    void leave();
    void offer_leave_bar(bool offered) { m_leave_bar.offer(offered); }

private:
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, FullScreen* self);
    static gboolean on_key_press(GtkWidget*, GdkEventKey*, FullScreen* self);

    GtkWindow* m_window;
    WebKitWebView* m_view;
    GtkWidget* m_menu_bar;
    const FindBar& m_find_bar;
    WindowEvents& m_events;
    LeaveBar m_leave_bar;
};

} // namespace kavetta::platform::gtk
