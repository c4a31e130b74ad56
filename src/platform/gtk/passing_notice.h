#pragma once

#include "platform/window.h"

#include <gtk/gtk.h>

namespace kavetta::platform::gtk {

// The word over the page's top edge for the time the session gives it, made when first needed.
class PassingNoticeLabel {
public:
    // The word goes over the page in `overlay`.
    explicit PassingNoticeLabel(GtkWidget* overlay) : m_overlay(overlay) { }
    ~PassingNoticeLabel() { hide(); }
    PassingNoticeLabel(const PassingNoticeLabel&) = delete;
    PassingNoticeLabel& operator=(const PassingNoticeLabel&) = delete;

    void show(const PassingNotice& notice);
    void hide();

private:
    GtkWidget* m_overlay;
    GtkWidget* m_label = nullptr;
    guint m_source = 0;
};

} // namespace kavetta::platform::gtk
