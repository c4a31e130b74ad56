#include "platform/gtk/window_geometry.h"

#include <cmath>
#include <gdk/gdk.h>
#include <utility>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace kavetta::platform::gtk {

namespace {

// How long the window's geometry must stay unchanged before a move or resize is reported.
constexpr guint settle_milliseconds = 100;

std::uint32_t to_physical(int logical, int scale)
{
    return static_cast<std::uint32_t>(std::max(0, logical) * scale);
}

int to_logical(double physical, int scale)
{
    return static_cast<int>(std::lround(physical / scale));
}

} // namespace

GeometrySettler::GeometrySettler(GtkWindow* window, std::string not_on_screen)
    : m_window(window)
    , m_not_on_screen(std::move(not_on_screen))
{
    g_signal_connect(m_window, "configure-event", G_CALLBACK(on_configure), this);
}

GeometrySettler::~GeometrySettler()
{
    if (m_settle_source)
        g_source_remove(m_settle_source);
    g_signal_handlers_disconnect_by_data(m_window, this);
}

void GeometrySettler::emit(const WindowEvent& event)
{
    if (m_subscriber)
        m_subscriber(event);
}

gboolean GeometrySettler::on_configure(GtkWidget* widget, GdkEventConfigure* event, GeometrySettler* self)
{
    // Until the window manager has placed the mapped window, its position is a passing (0, 0).
    if (!gtk_widget_get_mapped(widget))
        return FALSE;
    // A move that a change of size (a maximise, say) follows before the move has settled is a change on
    // screen of its own: it is reported first, or the place where the window stood before the change of
    // size would be lost. Only places where the window stood at its settled size count, and only until
    // the size changes, so that no passing place within a change of size is ever reported.
    const std::pair size { event->width, event->height };
    if (size == self->m_settled_size) {
        if (auto position = self->outer_position())
            self->m_moved_to = position.value();
    } else {
        if (self->m_settle_source && self->m_moved_to && self->m_moved_to != self->m_last_position) {
            self->m_last_position = self->m_moved_to;
            self->emit(WindowMoved { *self->m_moved_to });
        }
        self->m_moved_to.reset();
    }
    self->m_configured_size = size;
    // One change on screen (a maximise, a move by the window manager) comes as a burst of configure
    // events with passing positions; the window's move and resize are reported once the burst is over.
    if (self->m_settle_source)
        g_source_remove(self->m_settle_source);
    self->m_settle_source = g_timeout_add(settle_milliseconds, G_SOURCE_FUNC(+[](gpointer data) -> gboolean {
                                              auto* settler = static_cast<GeometrySettler*>(data);
                                              settler->m_settle_source = 0;
                                              settler->report();
                                              return G_SOURCE_REMOVE;
                                          }),
                                          self);
    return FALSE;
}

void GeometrySettler::flush()
{
    if (!m_settle_source)
        return;
    g_source_remove(m_settle_source);
    m_settle_source = 0;
    report();
}

void GeometrySettler::report()
{
    m_moved_to.reset();
    m_settled_size = m_configured_size;
    if (auto position = outer_position(); position && position.value() != m_last_position) {
        m_last_position = position.value();
        emit(WindowMoved { position.value() });
    }
    if (auto size = inner_size(); size && size.value() != m_last_size) {
        m_last_size = size.value();
        emit(WindowResized { size.value() });
    }
}

int GeometrySettler::scale() const
{
    return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(m_window)));
}

base::Result<void> GeometrySettler::set_outer_position(base::PhysicalPosition position)
{
    gtk_window_move(m_window, to_logical(position.x, scale()), to_logical(position.y, scale()));
    return {};
}

base::Result<void> GeometrySettler::set_content_size(base::PhysicalSize size)
{
    int width = std::max(1, to_logical(size.width, scale()));
    int height = std::max(1, to_logical(size.height, scale()));
    if (gtk_widget_get_realized(GTK_WIDGET(m_window)))
        gtk_window_resize(m_window, width, height);
    else
        gtk_window_set_default_size(m_window, width, height);
    return {};
}

base::Result<GdkRectangle> GeometrySettler::frame() const
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
    if (!window)
        return base::Error { m_not_on_screen };
    GdkRectangle frame;
    gdk_window_get_frame_extents(window, &frame);
    return frame;
}

base::Result<base::PhysicalPosition> GeometrySettler::outer_position() const
{
    auto frame = this->frame();
    if (!frame)
        return frame.error();
    return base::PhysicalPosition { frame->x * scale(), frame->y * scale() };
}

base::Result<base::PhysicalSize> GeometrySettler::inner_size() const
{
    int width = 0;
    int height = 0;
    gtk_window_get_size(m_window, &width, &height);
    return base::PhysicalSize { to_physical(width, scale()), to_physical(height, scale()) };
}

bool GeometrySettler::reports_position() const
{
    // Only an X server tells a client where its window is; on Wayland every position reads as (0, 0).
#ifdef GDK_WINDOWING_X11
    return GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(m_window)));
#else
    return false;
#endif
}

} // namespace kavetta::platform::gtk
