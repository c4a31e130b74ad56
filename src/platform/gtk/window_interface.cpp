/*
 * Carries out the window's public operations by handing each to GTK, WebKit or a helper object.
 * Most commands return success as soon as the request is made, so a result does not say that the
 * window manager or the web process has acted on it. Place, size and event subscription go to
 * m_geometry, and searching goes to m_find_bar. Loads and reloads requested here first record
 * their address in m_program_load; going back or forward does not.
 */
#include "platform/gtk/gtk_web_window.h"

#include "platform/gtk/gtk_shell.h"

#include <gdk/gdk.h>
#include <memory>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace kavetta::platform::gtk {

base::Result<void> WebWindow::show()
{
    // Widgets marked no-show-all, such as the notice and the load progress bar, stay hidden
    // through this call.
    gtk_widget_show_all(GTK_WIDGET(m_window));
    return {};
}

base::Result<void> WebWindow::unminimize()
{
    gtk_window_deiconify(m_window);
    return {};
}

base::Result<void> WebWindow::focus()
{
    guint32 timestamp = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    // A request that comes from another process carries no user event; the server's time lets the
    // window manager honour it.
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
    // A build with X11 support can still run on Wayland, so the backend is checked at run time.
    // Before the window is realized there is no GdkWindow, and the current-time constant is used
    // instead.
    if (window && GDK_IS_X11_WINDOW(window))
        timestamp = gdk_x11_get_server_time(window);
#endif
    gtk_window_present_with_time(m_window, timestamp);
    return {};
}

base::Result<void> WebWindow::set_title(std::string_view title)
{
    gtk_window_set_title(m_window, std::string(title).c_str());
    return {};
}

base::Result<void> WebWindow::maximize()
{
    gtk_window_maximize(m_window);
    return {};
}

base::Result<bool> WebWindow::is_focused() const
{
    return static_cast<bool>(gtk_window_is_active(m_window));
}

base::Result<bool> WebWindow::is_maximized() const
{
    return static_cast<bool>(gtk_window_is_maximized(m_window));
}

base::Result<bool> WebWindow::is_minimized() const
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
    // Before the window is realized the answer is a plain false, where outer_position would return
    // an error.
    if (!window)
        return false;
    // The state is a set of flags, since a window can be minimized and maximized at once, so the
    // one bit is tested rather than the whole value compared.
    return (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

base::Result<bool> WebWindow::is_full_screen() const
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
    return window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

base::Result<bool> WebWindow::is_decorated() const
{
    return static_cast<bool>(gtk_window_get_decorated(m_window));
}

base::Result<bool> WebWindow::is_resizable() const
{
    return static_cast<bool>(gtk_window_get_resizable(m_window));
}

std::string WebWindow::address() const
{
    // The view has no address until something is loaded; that is returned as an empty string.
    const char* uri = webkit_web_view_get_uri(m_view);
    return uri ? uri : "";
}

base::Result<void> WebWindow::evaluate_script(std::string_view script)
{
    // The explicit length lets the script be passed without a terminating null. With no callback
    // given, neither the script's result nor an error it throws comes back to the caller.
    webkit_web_view_evaluate_javascript(m_view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return {};
}

base::Result<void> WebWindow::reload()
{
    // Once its web process has ended, the view loads its page anew rather than reloading it.
    note_program_reload();
    webkit_web_view_reload(m_view);
    return {};
}

void WebWindow::note_program_reload()
{
    // The current history entry's address is preferred; the view's own address is used only when
    // the history has no current entry. With neither, the record becomes empty.
    WebKitBackForwardListItem* current = webkit_back_forward_list_get_current_item(
        webkit_web_view_get_back_forward_list(m_view));
    const char* uri = current ? webkit_back_forward_list_item_get_uri(current) : webkit_web_view_get_uri(m_view);
    m_program_load = uri ? uri : "";
}

base::Result<void> WebWindow::load(std::string_view url)
{
    // The address is recorded before the load starts, and the stored string also supplies the
    // null-terminated text WebKit needs.
    m_program_load = url;
    webkit_web_view_load_uri(m_view, m_program_load.c_str());
    return {};
}

base::Result<void> WebWindow::print()
{
    // No dialog opens here: the request goes to the events, and run_print_dialog is the separate
    // step that opens it.
    return events().print_requested();
}

void WebWindow::run_print_dialog()
{
    // All four margins are set to zero because a new page setup would otherwise bring GTK's
    // default ones.
    GRefPtr<GtkPageSetup> page_setup(gtk_page_setup_new());
    gtk_page_setup_set_top_margin(page_setup.get(), 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_bottom_margin(page_setup.get(), 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_left_margin(page_setup.get(), 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_right_margin(page_setup.get(), 0, GTK_UNIT_POINTS);
    GRefPtr<WebKitPrintOperation> operation(webkit_print_operation_new(m_view));
    webkit_print_operation_set_page_setup(operation.get(), page_setup.get());
    // Returns once the dialog is closed; the user's choice is not passed on, so printing and
    // cancelling look the same to the caller.
    webkit_print_operation_run_dialog(operation.get(), m_window);
}

base::Result<void> WebWindow::set_zoom(double factor)
{
    // A factor of 1.0 is the normal size and 1.5 is half as large again; no limits are applied
    // here.
    webkit_web_view_set_zoom_level(m_view, factor);
    return {};
}

base::Result<double> WebWindow::zoom() const
{
    return webkit_web_view_get_zoom_level(m_view);
}

base::Result<void> WebWindow::reload_bypassing_cache()
{
    note_program_reload();
    webkit_web_view_reload_bypass_cache(m_view);
    return {};
}

base::Result<void> WebWindow::download(std::string_view url)
{
    // The web context holds the download while it runs, and its download-started gives it its row; the
    // reference handed back here is not needed.
    GRefPtr<WebKitDownload> started(webkit_web_view_download_uri(m_view, std::string(url).c_str()));
    return {};
}

base::Result<void> WebWindow::copy_to_clipboard(std::string_view text)
{
    gtk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(m_window), GDK_SELECTION_CLIPBOARD), text.data(),
                           static_cast<gint>(text.size()));
    return {};
}

base::Result<void> WebWindow::go_back()
{
    webkit_web_view_go_back(m_view);
    return {};
}

base::Result<void> WebWindow::go_forward()
{
    webkit_web_view_go_forward(m_view);
    return {};
}

base::Result<void> WebWindow::show_keyboard_shortcuts()
{
    m_shell.show_keyboard_shortcuts(m_window);
    return {};
}

base::Result<void> WebWindow::set_outer_position(base::PhysicalPosition position)
{
    // Takes physical pixels, which the settler divides by the scale: at scale 2, (200, 100) moves
    // the window to logical (100, 50).
    return m_geometry->set_outer_position(position);
}

base::Result<void> WebWindow::set_content_size(base::PhysicalSize size)
{
    // Each side becomes at least one logical pixel. Before the window is realized this sets its
    // default size instead of resizing it.
    return m_geometry->set_content_size(size);
}

base::Result<base::PhysicalPosition> WebWindow::outer_position() const
{
    return m_geometry->outer_position();
}

base::Result<base::PhysicalSize> WebWindow::inner_size() const
{
    // Given in physical pixels: a logical 800 by 600 at scale 2 is returned as 1600 by 1200.
    return m_geometry->inner_size();
}

bool WebWindow::reports_position() const
{
    // When this is false, as on Wayland, outer_position can still succeed but its value says
    // nothing about where the window is.
    return m_geometry->reports_position();
}

void WebWindow::subscribe(std::function<void(const WindowEvent&)> handler)
{
    // There is room for one handler, so a second subscription replaces the first.
    m_geometry->subscribe(std::move(handler));
}

base::Result<void> WebWindow::find(FindStep step)
{
    m_find_bar->find(step);
    return {};
}

} // namespace kavetta::platform::gtk
