#pragma once

#include "platform/window_events.h"

#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

class DownloadRows;
class FindBar;
class NoticeBar;

// F6 and Shift+F6, which move the focus between the regions of a window (the page, the notice, the find
// bar and the download rows) before the page sees the key, as in GNOME programs; the session says which
// region comes next. The ring shows where the keys went, as after Tab.
class FocusRegions {
public:
    FocusRegions(GtkWindow* window, WebKitWebView* view, const NoticeBar& notice, FindBar& find_bar,
                 const DownloadRows& downloads, WindowEvents& events);
    ~FocusRegions();
    FocusRegions(const FocusRegions&) = delete;
    FocusRegions& operator=(const FocusRegions&) = delete;

private:
    static gboolean on_key_press(GtkWidget*, GdkEventKey*, FocusRegions* self);
    void move(FocusDirection direction);

    GtkWindow* m_window;
    WebKitWebView* m_view;
    const NoticeBar& m_notice;
    FindBar& m_find_bar;
    const DownloadRows& m_downloads;
    WindowEvents& m_events;
};

} // namespace kavetta::platform::gtk
