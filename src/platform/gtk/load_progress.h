#pragma once

#include <chrono>
#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

// The thin bar over the page's top edge that shows a slow load's progress, made when first needed, so
// that a window whose loads are all quick makes none.
class LoadProgress {
public:
    // The bar goes over the page in `overlay`.
    LoadProgress(GtkWidget* overlay, WebKitWebView* view);
    ~LoadProgress();
    LoadProgress(const LoadProgress&) = delete;
    LoadProgress& operator=(const LoadProgress&) = delete;

    // Shows the load's progress once it has gone on this long.
    void show_after(std::chrono::milliseconds delay);
    void stop();

private:
    void show();
    static void on_progress(WebKitWebView*, GParamSpec*, LoadProgress* self);

    GtkWidget* m_overlay;
    WebKitWebView* m_view;
    GtkWidget* m_bar = nullptr;
    guint m_source = 0;
};

} // namespace kavetta::platform::gtk
