#pragma once

#include "platform/window_events.h"

#include <string_view>
#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

// The overlay over the page's bottom start corner that names the link under the pointer, made when first
// needed; the session is told of each link the pointer comes over, and says what the hint shows and, as
// the pointer moves, which bottom corner it stands in.
class LinkHint {
public:
    // The hint goes over the page in `overlay`.
    LinkHint(GtkWidget* overlay, WebKitWebView* view, WindowEvents& events);
    ~LinkHint();
    LinkHint(const LinkHint&) = delete;
    LinkHint& operator=(const LinkHint&) = delete;

    // An empty text hides the hint.
    void show(std::string_view text);

private:
    static void on_mouse_target(WebKitWebView*, WebKitHitTestResult*, guint modifiers, LinkHint* self);
    // Puts the hint in the corner the session chooses for where the pointer is.
    void place();
    static gboolean on_child_position(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation, LinkHint* self);

    GtkWidget* m_overlay;
    WebKitWebView* m_view;
    WindowEvents& m_events;
    GtkWidget* m_label = nullptr;
    // Where the pointer was last over the view, in the view's logical pixels.
    base::LogicalPosition m_pointer;
    // Where the session last put the hint.
    LinkHintPlace m_place;
};

} // namespace kavetta::platform::gtk
