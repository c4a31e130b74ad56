#pragma once

#include "platform/window_events.h"

#include <string>
#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

// The bar across the top of the screen with "Leave Full Screen", while the user's full screen lasts:
// the pointer at the screen's top edge brings it, for as long as the session says, made when first
// needed.
class LeaveBar {
public:
    // The bar goes over the page in `overlay`; `label` is its button's.
    LeaveBar(GtkWindow* window, GtkWidget* overlay, WebKitWebView* view, std::string label, WindowEvents& events);
    ~LeaveBar();
    LeaveBar(const LeaveBar&) = delete;
    LeaveBar& operator=(const LeaveBar&) = delete;

    // Whether the pointer may bring the bar; a bar no longer offered goes.
    void offer(bool offered);

private:
    static gboolean on_motion(GtkWidget*, GdkEventMotion*, LeaveBar* self);
    static gboolean on_bar_left(GtkWidget*, GdkEventCrossing*, LeaveBar* self);
    // Shows or hides the bar for the pointer at this place of the widget.
    void follow_pointer(GtkWidget* widget, double widget_x, double widget_y);
    GtkWidget* bar();

    GtkWindow* m_window;
    GtkWidget* m_overlay;
    WebKitWebView* m_view;
    std::string m_label;
    WindowEvents& m_events;
    GtkWidget* m_bar = nullptr;
    bool m_offered = false;
};

} // namespace kavetta::platform::gtk
