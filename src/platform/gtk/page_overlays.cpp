/*
 * Puts the web view inside a new overlay, then hands that overlay to each part drawn over the
 * page, so m_overlay has to stay the first member declared.
 */
#include "platform/gtk/page_overlays.h"

namespace kavetta::platform::gtk {

namespace {

GtkWidget* overlay_over(WebKitWebView* view)
{
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
    return overlay;
}

} // namespace

PageOverlays::PageOverlays(WebKitWebView* view, WindowEvents& events)
    : m_overlay(overlay_over(view))
    , m_picture(m_overlay, view)
    , m_progress(m_overlay, view)
    , m_passing_notice(m_overlay)
    , m_link_hint(m_overlay, view, events)
{
}

} // namespace kavetta::platform::gtk
