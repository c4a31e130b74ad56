#pragma once

#include "platform/gtk/gref_ptr.h"

#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

// The picture of the page shown that stands in for it over the view while a navigation away from it is
// pending: WebKit holds the view's drawing until the new page has painted or the navigation has failed,
// but still renders pictures of the old page on request, so the loader page goes on changing (its retry
// block, the focus on its button) while the site is slow.
class LoaderPicture {
public:
    // The picture goes over the page in `overlay`, input passing through to the view.
    LoaderPicture(GtkWidget* overlay, WebKitWebView* view);
    ~LoaderPicture();
    LoaderPicture(const LoaderPicture&) = delete;
    LoaderPicture& operator=(const LoaderPicture&) = delete;

    void start();
    void stop();

private:
    void take();
    void take_later(guint delay);
    static gboolean on_draw(GtkWidget*, cairo_t*, LoaderPicture* self);

    WebKitWebView* m_view;
    GtkWidget* m_area = nullptr;
    GRefPtr<cairo_surface_t> m_picture;
    guint m_source = 0;
    // Set while pictures are taken; a picture's request ends with it.
    GRefPtr<GCancellable> m_cancellable;
};

} // namespace kavetta::platform::gtk
