#include "platform/gtk/loader_picture.h"

namespace kavetta::platform::gtk {

namespace {

// When the first picture of a local page is taken once a navigation away from it is pending, and how
// often it is renewed then: the first waits until a site that answers has usually been shown (a picture
// keeps the web process busy just when it should be loading the site), the others come often enough
// that the loader's retry block appears when its timer fires.
constexpr guint first_loader_picture_milliseconds = 1000;
constexpr guint loader_picture_milliseconds = 250;

} // namespace

LoaderPicture::LoaderPicture(GtkWidget* overlay, WebKitWebView* view) : m_view(view)
{
    m_area = gtk_drawing_area_new();
    gtk_widget_set_no_show_all(m_area, TRUE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), m_area);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), m_area, TRUE);
    g_signal_connect(m_area, "draw", G_CALLBACK(on_draw), this);
}

LoaderPicture::~LoaderPicture()
{
    stop();
    g_signal_handlers_disconnect_by_data(m_area, this);
}

void LoaderPicture::start()
{
    if (m_cancellable)
        return;
    m_cancellable = GRefPtr<GCancellable>(g_cancellable_new());
    // The page on screen is still right when the navigation starts, so a navigation that commits soon (a
    // normal start) takes no picture at all.
    take_later(first_loader_picture_milliseconds);
}

void LoaderPicture::take_later(guint delay)
{
    m_source = g_timeout_add(delay, G_SOURCE_FUNC(+[](gpointer data) -> gboolean {
                                 auto* self = static_cast<LoaderPicture*>(data);
                                 self->m_source = 0;
                                 self->take();
                                 return G_SOURCE_REMOVE;
                             }),
                             this);
}

void LoaderPicture::stop()
{
    if (m_cancellable) {
        g_cancellable_cancel(m_cancellable.get());
        m_cancellable.reset();
    }
    if (m_source) {
        g_source_remove(m_source);
        m_source = 0;
    }
    m_picture.reset();
    gtk_widget_hide(m_area);
}

void LoaderPicture::take()
{
    // The callback runs after a cancelled request too; the window may be gone by then, so it looks at
    // this object only when the request was not cancelled.
    webkit_web_view_get_snapshot(
        m_view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, m_cancellable.get(),
        [](GObject* view, GAsyncResult* result, gpointer data) {
            g_autoptr(GError) error = nullptr;
            GRefPtr<cairo_surface_t> picture(
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error));
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
                return;
            auto* self = static_cast<LoaderPicture*>(data);
            if (!self->m_cancellable)
                return;
            if (picture) {
                // The picture comes in device pixels, marked as one pixel a unit; on a scaled screen it
                // would be drawn that many times too large.
                const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(view));
                cairo_surface_set_device_scale(picture.get(), scale, scale);
                self->m_picture = std::move(picture);
                gtk_widget_show(self->m_area);
                gtk_widget_queue_draw(self->m_area);
            }
            self->take_later(loader_picture_milliseconds);
        },
        this);
}

gboolean LoaderPicture::on_draw(GtkWidget*, cairo_t* cairo, LoaderPicture* self)
{
    if (!self->m_picture)
        return FALSE;
    cairo_set_source_surface(cairo, self->m_picture.get(), 0, 0);
    cairo_paint(cairo);
    return TRUE;
}

} // namespace kavetta::platform::gtk
