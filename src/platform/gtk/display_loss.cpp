#include "platform/gtk/display_loss.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#include <glib-unix.h>
#include <unistd.h>

namespace kavetta::platform::gtk {

namespace {

// The handlers of Xlib and of the watch have no data of their own.
void (*exit_teller)() = nullptr;

[[noreturn]] void end_after_display_lost()
{
    if (exit_teller)
        exit_teller();
    _exit(1);
}

} // namespace

void watch_display_loss(void (*tell_exit)())
{
    exit_teller = tell_exit;
    GdkDisplay* display = gdk_display_get_default();
    if (GDK_IS_X11_DISPLAY(display))
        XSetIOErrorHandler([](Display*) -> int { end_after_display_lost(); });
#ifdef GDK_WINDOWING_WAYLAND
    // GDK's Wayland backend has no such handler: its event source ends the process when it finds the
    // compositor's connection closed. A watch of the same connection ahead of it sees the hang-up
    // first, since GLib checks no source of lower priority than one already found ready.
    if (GDK_IS_WAYLAND_DISPLAY(display)) {
        g_unix_fd_add_full(
            G_PRIORITY_HIGH, wl_display_get_fd(gdk_wayland_display_get_wl_display(display)),
            static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR),
            [](int, GIOCondition, gpointer) -> gboolean { end_after_display_lost(); }, nullptr, nullptr);
    }
#endif
}

} // namespace kavetta::platform::gtk
