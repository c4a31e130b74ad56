#include "platform/gtk/gtk_web_window.h"

namespace kavetta::platform::gtk {

namespace {

// When the first picture of a local page is taken once a navigation away from it is pending, and how
// often it is renewed then: the first waits until a site that answers has usually been shown (a picture
// keeps the web process busy just when it should be loading the site), the others come often enough
// that the loader's retry block appears when its timer fires.
constexpr guint first_loader_picture_milliseconds = 1000;
constexpr guint loader_picture_milliseconds = 250;

} // namespace

void WebWindow::show_page_picture_while_pending()
{
    // WebKit holds the drawing of the page shown while a navigation of the top frame is pending, until
    // the new page has painted or the navigation has failed; a picture of the page, which WebKit still
    // renders on request, is shown over the view in the meantime.
    if (m_loader_picture_cancellable)
        return;
    m_loader_picture_cancellable = GRefPtr<GCancellable>(g_cancellable_new());
    // The page on screen is still right when the navigation starts, so a navigation that commits soon (a
    // normal start) takes no picture at all.
    take_loader_picture_later(first_loader_picture_milliseconds);
}

void WebWindow::take_loader_picture_later(guint delay)
{
    m_loader_picture_source = g_timeout_add(delay, G_SOURCE_FUNC(+[](gpointer data) -> gboolean {
                                                auto* window = static_cast<WebWindow*>(data);
                                                window->m_loader_picture_source = 0;
                                                window->take_loader_picture();
                                                return G_SOURCE_REMOVE;
                                            }),
                                            this);
}

void WebWindow::stop_loader_pictures()
{
    if (m_loader_picture_cancellable) {
        g_cancellable_cancel(m_loader_picture_cancellable.get());
        m_loader_picture_cancellable.reset();
    }
    if (m_loader_picture_source) {
        g_source_remove(m_loader_picture_source);
        m_loader_picture_source = 0;
    }
    m_loader_picture.reset();
    if (m_loader_picture_area)
        gtk_widget_hide(m_loader_picture_area);
}

void WebWindow::take_loader_picture()
{
    // The callback runs after a cancelled request too; the window may be gone by then, so it looks at
    // the window only when the request was not cancelled.
    webkit_web_view_get_snapshot(
        m_view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, m_loader_picture_cancellable.get(),
        [](GObject* view, GAsyncResult* result, gpointer data) {
            g_autoptr(GError) error = nullptr;
            GRefPtr<cairo_surface_t> picture(
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error));
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
                return;
            auto* self = static_cast<WebWindow*>(data);
            if (!self->m_loader_picture_cancellable)
                return;
            if (picture) {
                // The picture comes in device pixels, marked as one pixel a unit; on a scaled screen it
                // would be drawn that many times too large.
                const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(view));
                cairo_surface_set_device_scale(picture.get(), scale, scale);
                self->m_loader_picture = std::move(picture);
                gtk_widget_show(self->m_loader_picture_area);
                gtk_widget_queue_draw(self->m_loader_picture_area);
            }
            self->take_loader_picture_later(loader_picture_milliseconds);
        },
        this);
}

gboolean WebWindow::on_draw_loader_picture(GtkWidget*, cairo_t* cairo, WebWindow* self)
{
    if (!self->m_loader_picture)
        return FALSE;
    cairo_set_source_surface(cairo, self->m_loader_picture.get(), 0, 0);
    cairo_paint(cairo);
    return TRUE;
}

} // namespace kavetta::platform::gtk
