#pragma once

#include "platform/window.h"

#include <functional>
#include <gtk/gtk.h>
#include <optional>
#include <string>
#include <utility>

namespace kavetta::platform::gtk {

// A window's place and size on screen, and the move, resize and close-request events reported to its
// subscriber. One change on screen (a maximise, a move by the window manager) comes as a burst of
// configure events with passing positions, so a move or resize is reported once the burst has settled.
class GeometrySettler {
public:
    // `not_on_screen` describes the failure of a question about the window's place before it is on screen.
    GeometrySettler(GtkWindow* window, std::string not_on_screen);
    ~GeometrySettler();
    GeometrySettler(const GeometrySettler&) = delete;
    GeometrySettler& operator=(const GeometrySettler&) = delete;

    void subscribe(std::function<void(const WindowEvent&)> handler) { m_subscriber = std::move(handler); }
    void emit(const WindowEvent& event);
    // Reports a move or resize still settling, so that what comes next sees the window where it is.
    void flush();

    base::Result<void> set_outer_position(base::PhysicalPosition position);
    base::Result<void> set_content_size(base::PhysicalSize size);
    base::Result<base::PhysicalPosition> outer_position() const;
    base::Result<base::PhysicalSize> inner_size() const;
    bool reports_position() const;

private:
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, GeometrySettler* self);
    void report();
    int scale() const;
    // The frame's rectangle, title bar and borders included, in logical pixels.
    base::Result<GdkRectangle> frame() const;

    GtkWindow* m_window;
    const std::string m_not_on_screen;
    std::function<void(const WindowEvent&)> m_subscriber;
    std::optional<base::PhysicalPosition> m_last_position;
    std::optional<base::PhysicalSize> m_last_size;
    guint m_settle_source = 0;
    // The logical size of the last configure event and of the last one before a report, and where the
    // frame stood after the last configure event at that settled size (a move), while a report is settling.
    std::optional<std::pair<int, int>> m_configured_size;
    std::optional<std::pair<int, int>> m_settled_size;
    std::optional<base::PhysicalPosition> m_moved_to;
};

} // namespace kavetta::platform::gtk
