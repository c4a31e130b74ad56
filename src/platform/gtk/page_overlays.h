#pragma once

#include "platform/gtk/link_hint.h"
#include "platform/gtk/load_progress.h"
#include "platform/gtk/loader_picture.h"
#include "platform/gtk/passing_notice.h"
#include "platform/window_events.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

// The page under what is drawn over it without moving it: the progress of a slow load, the picture of
// the page shown while a load is pending, the passing notice and the hint that names the link under the
// pointer. Each is its own part; they share the overlay the view is in.
class PageOverlays {
public:
    PageOverlays(WebKitWebView* view, WindowEvents& events);
    PageOverlays(const PageOverlays&) = delete;
    PageOverlays& operator=(const PageOverlays&) = delete;

    // The overlay that holds the view, to be packed where the page goes.
    GtkWidget* widget() const { return m_overlay; }
    LoadProgress& progress() { return m_progress; }
    LoaderPicture& picture() { return m_picture; }
    PassingNoticeLabel& passing_notice() { return m_passing_notice; }
    LinkHint& link_hint() { return m_link_hint; }

private:
    GtkWidget* m_overlay;
    LoaderPicture m_picture;
    LoadProgress m_progress;
    PassingNoticeLabel m_passing_notice;
    LinkHint m_link_hint;
};

} // namespace kavetta::platform::gtk
