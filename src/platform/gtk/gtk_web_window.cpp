#include "platform/gtk/gtk_web_window.h"

#include "platform/gtk/gtk_shell.h"
#include "platform/gtk/web_settings.h"

namespace kavetta::platform::gtk {

namespace {

// The height of what the window shows above its web view: the menu bar.
int chrome_height(GtkWidget* box, GtkWidget* view)
{
    int height = 0;
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(box));
    for (GList* child = children; child; child = child->next) {
        if (child->data == view)
            continue;
        int natural = 0;
        gtk_widget_get_preferred_height(GTK_WIDGET(child->data), nullptr, &natural);
        height += natural;
    }
    return height;
}

} // namespace

WebWindow::WebWindow(Shell& shell, WindowOptions options, WebKitWebView* view, OpenedBy opened_by)
    : m_shell(shell)
    , m_options(std::move(options))
    , m_view(view)
    , m_opened_by(opened_by)
{
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(m_window, m_options.title.c_str());

    if (m_options.min_inner_size) {
        GdkGeometry hints {};
        hints.min_width = static_cast<int>(m_options.min_inner_size->width);
        hints.min_height = static_cast<int>(m_options.min_inner_size->height);
        gtk_window_set_geometry_hints(m_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    if (m_options.position)
        gtk_window_move(m_window, static_cast<int>(m_options.position->x), static_cast<int>(m_options.position->y));

    style_focus_rings();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    m_box = box;
    gtk_container_add(GTK_CONTAINER(m_window), box);
    m_menu_bar = m_shell.attach_menu_bar(*this, box);
    GtkWidget* overlay = gtk_overlay_new();
    m_page_overlay = overlay;
    gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(m_view));
    m_loader_picture_area = gtk_drawing_area_new();
    gtk_widget_set_no_show_all(m_loader_picture_area, TRUE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), m_loader_picture_area);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), m_loader_picture_area, TRUE);
    g_signal_connect(m_loader_picture_area, "draw", G_CALLBACK(on_draw_loader_picture), this);
    gtk_box_pack_start(GTK_BOX(box), overlay, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(box), build_find_bar(), FALSE, FALSE, 0);
    if (m_options.inner_size) {
        gtk_window_set_default_size(m_window, static_cast<int>(m_options.inner_size->width),
                                    static_cast<int>(m_options.inner_size->height));
    } else {
        // A page's requested side is its own viewport's, so a pop-up's menu bar comes on top of its height.
        const RequestedSize& asked = m_options.requested_inner_size;
        const LogicalSize& unasked = m_options.default_pop_up_size;
        gtk_window_set_default_size(m_window, static_cast<int>(asked.width ? *asked.width : unasked.width),
                                    asked.height ? static_cast<int>(*asked.height) + chrome_height(box, overlay)
                                                 : static_cast<int>(unasked.height));
    }

    configure_web_view_settings(webkit_web_view_get_settings(m_view));
    g_object_set_data(G_OBJECT(m_view), window_key, this);

    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_view, "create", G_CALLBACK(on_create), this);
    g_signal_connect(m_view, "close", G_CALLBACK(on_close), this);
    g_signal_connect(m_view, "notify::title", G_CALLBACK(on_title), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(m_view, "load-failed-with-tls-errors", G_CALLBACK(on_load_failed_with_tls_errors), this);
    g_signal_connect(m_view, "authenticate", G_CALLBACK(on_authenticate), this);
    g_signal_connect(m_view, "notify::estimated-load-progress", G_CALLBACK(on_load_progress), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(m_view, "print", G_CALLBACK(on_print_requested), this);
    g_signal_connect(m_view, "user-message-received", G_CALLBACK(on_page_message), this);
    g_signal_connect(m_view, "notify::is-web-process-responsive", G_CALLBACK(on_responsiveness), this);
    // A page learns of the user's activation from the presses that reach it; these handlers run before
    // the view's own.
    g_signal_connect(m_view, "button-press-event", G_CALLBACK(on_user_press), this);
    for (const char* signal : { "key-press-event", "key-release-event" }) {
        g_signal_connect(m_view, signal, G_CALLBACK(on_view_key), this);
        g_signal_connect(m_window, signal, G_CALLBACK(on_returned_key), this);
        if (m_menu_bar) {
            g_signal_connect(m_menu_bar, signal, G_CALLBACK(hand_returned_key_to_view), this);
            g_autoptr(GList) titles = gtk_container_get_children(GTK_CONTAINER(m_menu_bar));
            for (GList* title = titles; title; title = title->next)
                if (GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title->data)))
                    g_signal_connect(menu, signal, G_CALLBACK(hand_returned_key_to_view), this);
        }
    }
    g_signal_connect(m_view, "grab-notify", G_CALLBACK(on_view_grab_notify), this);
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(on_user_press), this);
    g_signal_connect(m_view, "context-menu", G_CALLBACK(on_context_menu), this);
    g_signal_connect(m_view, "mouse-target-changed", G_CALLBACK(on_mouse_target), this);
    g_signal_connect(m_view, "motion-notify-event", G_CALLBACK(on_full_screen_motion), this);
    // WebKit tells of no target when the pointer leaves the view, over the menu bar or out of the window.
    g_signal_connect(m_view, "leave-notify-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, WebWindow* self) -> gboolean {
                         self->events().link_hovered({});
                         return FALSE;
                     }),
                     this);
    g_signal_connect(m_view, "show-notification", G_CALLBACK(on_show_notification), this);
    g_signal_connect(m_view, "permission-request", G_CALLBACK(on_permission_request), this);
    g_signal_connect(m_view, "enter-fullscreen", G_CALLBACK(on_enter_full_screen), this);
    g_signal_connect(m_view, "leave-fullscreen", G_CALLBACK(on_leave_full_screen), this);
    WebKitFindController* finder = webkit_web_view_get_find_controller(m_view);
    g_signal_connect(finder, "counted-matches", G_CALLBACK(on_counted_matches), this);
    g_signal_connect(finder, "failed-to-find-text",
                     G_CALLBACK(+[](WebKitFindController*, WebWindow* self) { on_counted_matches(nullptr, 0, self); }),
                     this);

    // Which of the window's commands can act follows the view's history and zoom.
    g_signal_connect(
        m_view, "notify::zoom-level",
        G_CALLBACK(+[](GObject*, GParamSpec*, WebWindow* self) { self->m_shell.show_command_state(*self); }), this);
    g_signal_connect(webkit_web_view_get_back_forward_list(m_view), "changed",
                     G_CALLBACK(+[](WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, WebWindow* self) {
                         self->m_shell.show_command_state(*self);
                     }),
                     this);
    m_shell.show_command_state(*this);

    g_signal_connect(m_window, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(m_window, "window-state-event", G_CALLBACK(on_window_state), this);
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(on_key_press), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(on_destroy), this);
    events().attach(*this);
}

WebWindow::~WebWindow()
{
    if (m_settle_source)
        g_source_remove(m_settle_source);
    stop_loader_pictures();
    stop_load_progress();
    hide_passing_notice();
    hide_unresponsive_question();
    // The rows outlive this object by a moment, while GTK takes the window apart.
    if (m_download_list)
        g_signal_handlers_disconnect_by_data(m_download_list, this);
    g_object_set_data(G_OBJECT(m_view), window_key, nullptr);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(m_view), this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(m_view), this);
    g_signal_handlers_disconnect_by_data(m_view, this);
}

void WebWindow::show_when_ready()
{
    g_signal_connect(m_view, "ready-to-show", G_CALLBACK(on_ready_to_show), this);
}

void WebWindow::on_ready_to_show(WebKitWebView*, WebWindow* self)
{
    (void)self->show();
    (void)self->focus();
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, WebWindow* self)
{
    // Closing the last window is the user's quit, which may ask first; the window stays meanwhile.
    if (self->m_shell.asks_before_closing(*self))
        return TRUE;
    self->flush_geometry();
    self->emit(WindowCloseRequested {});
    return FALSE;
}

void WebWindow::on_destroy(GtkWidget*, WebWindow* self)
{
    self->m_shell.forget_window(self);
}

void WebWindow::emit(const WindowEvent& event)
{
    if (m_subscriber)
        m_subscriber(event);
}

void WebWindow::subscribe(std::function<void(const WindowEvent&)> handler)
{
    m_subscriber = std::move(handler);
}

void WebWindow::set_own_background(bool own)
{
    // The menu bar and the window's frame are the theme's to draw, so that they stay readable in a dark
    // theme; only the view has the application's background.
    constexpr GdkRGBA page_default { 1, 1, 1, 1 };
    const GdkRGBA colour { m_options.background.red / 255.0, m_options.background.green / 255.0,
                           m_options.background.blue / 255.0, m_options.background.alpha / 255.0 };
    webkit_web_view_set_background_color(m_view, own ? &colour : &page_default);
}

} // namespace kavetta::platform::gtk
