#include "platform/gtk/gtk_web_window.h"

#include "platform/gtk/gref_ptr.h"
#include "platform/gtk/gtk_shell.h"
#include "platform/gtk/page_messages.h"
#include "platform/gtk/web_settings.h"

namespace kavetta::platform::gtk {

namespace {

// The height of what the window shows above its web view: the menu bar.
int chrome_height(GtkWidget* box, GtkWidget* view)
{
    int height = 0;
    // The list is this function's to free, which g_autoptr does; the widgets in it still belong to
    // the box.
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(box));
    for (GList* child = children; child; child = child->next) {
        // The caller must pass the box's direct child. That is the overlay here, as the web view
        // sits one level deeper and would never match.
        if (child->data == view)
            continue;
        int natural = 0;
        // GTK measures a hidden child as zero, so a bar that is packed but not shown adds nothing.
        gtk_widget_get_preferred_height(GTK_WIDGET(child->data), nullptr, &natural);
        height += natural;
    }
    return height;
}

} // namespace

WebWindow::WebWindow(Shell& shell, WindowOptions options, WebKitWebView* view)
    : m_shell(shell)
    , m_options(std::move(options))
    , m_view(view)
{
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // A window group of its own, which its dialogs join as they are made transient for it: a modal
    // question of this window (a sign-in, the print dialog) holds this window alone, and the user goes
    // on in the others. The window keeps the group.
    GRefPtr<GtkWindowGroup> group(gtk_window_group_new());
    gtk_window_group_add_window(group.get(), m_window);
    gtk_window_set_title(m_window, m_options.title.c_str());

    if (m_options.min_inner_size) {
        GdkGeometry hints {};
        hints.min_width = static_cast<int>(m_options.min_inner_size->width);
        hints.min_height = static_cast<int>(m_options.min_inner_size->height);
        gtk_window_set_geometry_hints(m_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    if (m_options.position)
        gtk_window_move(m_window, static_cast<int>(m_options.position->x), static_cast<int>(m_options.position->y));

    // The window's layout, top to bottom: the menu bar, the notice when there is one, the page under its
    // overlays, the download rows, the find bar.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(m_window), box);
    m_menu_bar = m_shell.attach_menu_bar(*this, box);
    GtkWidget* menu_bar = m_menu_bar;
    m_overlays = std::make_unique<PageOverlays>(m_view, events());
    GtkWidget* overlay = m_overlays->widget();
    gtk_box_pack_start(GTK_BOX(box), overlay, TRUE, TRUE, 0);
    m_find_bar = std::make_unique<FindBar>(m_view, events(), m_options.find_bar_names);
    gtk_box_pack_end(GTK_BOX(box), m_find_bar->widget(), FALSE, FALSE, 0);
    if (m_options.inner_size) {
        gtk_window_set_default_size(m_window, static_cast<int>(m_options.inner_size->width),
                                    static_cast<int>(m_options.inner_size->height));
    } else {
        // A page's requested side is its own viewport's, so a pop-up's menu bar comes on top of its height.
        const base::RequestedSize& asked = m_options.requested_inner_size;
        const base::LogicalSize& unasked = m_options.default_pop_up_size;
        gtk_window_set_default_size(m_window, static_cast<int>(asked.width ? *asked.width : unasked.width),
                                    asked.height ? static_cast<int>(*asked.height) + chrome_height(box, overlay)
                                                 : static_cast<int>(unasked.height));
    }

    configure_web_view_settings(webkit_web_view_get_settings(m_view));
    g_object_set_data(G_OBJECT(m_view), window_key, this);
    connect_view_signals();
    // The presses and returned keys are seen before the window's other key handlers.
    m_keys = std::make_unique<KeyReturns>(m_shell, m_window, m_view, menu_bar);
    m_bars = std::make_unique<PageBars>(box, overlay, m_view, events());
    m_downloads = std::make_unique<DownloadRows>(*this, box, m_options.downloads.area);
    m_geometry = std::make_unique<GeometrySettler>(m_window, m_shell.texts().window_not_on_screen);
    m_full_screen = std::make_unique<FullScreen>(m_window, m_view, menu_bar, overlay, m_options.leave_full_screen_label,
                                                 *m_find_bar, events());
    m_sign_ins = std::make_unique<SignInQuestions>(m_shell, *this);
    m_focus_regions = std::make_unique<FocusRegions>(m_window, m_view, m_bars->notice(), *m_find_bar, *m_downloads,
                                                     events());
    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(on_destroy), this);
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
    events().attach(*this);
}

void WebWindow::connect_view_signals()
{
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_view, "create", G_CALLBACK(on_create), this);
    g_signal_connect(m_view, "close", G_CALLBACK(on_close), this);
    g_signal_connect(m_view, "notify::title", G_CALLBACK(on_title), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(m_view, "load-failed-with-tls-errors", G_CALLBACK(on_load_failed_with_tls_errors), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(m_view, "print", G_CALLBACK(on_print_requested), this);
    g_signal_connect(m_view, "user-message-received", G_CALLBACK(on_page_message), this);
    g_signal_connect(m_view, "notify::is-web-process-responsive", G_CALLBACK(on_responsiveness), this);
    g_signal_connect(m_view, "context-menu", G_CALLBACK(on_context_menu), this);
    g_signal_connect(m_view, "show-notification", G_CALLBACK(on_show_notification), this);
    g_signal_connect(m_view, "permission-request", G_CALLBACK(on_permission_request), this);
    g_signal_connect(m_view, "authenticate", G_CALLBACK(on_authenticate), this);
}

WebWindow::~WebWindow()
{
    m_sign_ins.reset();
    g_object_set_data(G_OBJECT(m_view), window_key, nullptr);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(m_view), this);
    g_signal_handlers_disconnect_by_data(m_view, this);
}

// Call this once, before WebKit emits ready-to-show; a second call would connect the handler
// twice.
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
    self->m_geometry->flush();
    self->m_geometry->emit(WindowCloseRequested {});
    return FALSE;
}

void WebWindow::on_destroy(GtkWidget*, WebWindow* self)
{
    self->m_sign_ins.reset();
    self->m_shell.forget_window(self);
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

// The session's commands, each carried out by the part it concerns.
void WebWindow::show_notice(const Notice& notice)
{
    m_bars->notice().show(notice);
}

void WebWindow::hide_notice()
{
    m_bars->notice().hide();
}

void WebWindow::ask_to_resend_form(const FormResend& question)
{
    GtkWidget* dialog = gtk_message_dialog_new(
        m_window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
        GTK_BUTTONS_NONE, "%s", question.question.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", question.detail.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), question.cancel_label.c_str(), GTK_RESPONSE_CANCEL);
    GtkWidget* send = gtk_dialog_add_button(GTK_DIALOG(dialog), question.send_label.c_str(), GTK_RESPONSE_ACCEPT);
    // The user asked for it with Try again; the question only makes sure.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    // The dialog ends with its window, which the view names while it is open.
    g_signal_connect_object(dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, int response, WebKitWebView* view) {
                                gtk_widget_destroy(GTK_WIDGET(dialog));
                                auto* self = static_cast<WebWindow*>(g_object_get_data(G_OBJECT(view), window_key));
                                if (response == GTK_RESPONSE_ACCEPT && self)
                                    self->events().resend_form_confirmed();
                            }),
                            m_view, G_CONNECT_DEFAULT);
    gtk_widget_show_all(dialog);
    // The message's labels take the focus otherwise, and show their text selected.
    gtk_widget_grab_focus(send);
    gtk_window_present(GTK_WINDOW(dialog));
}

void WebWindow::resend_form(const std::string& address)
{
    // The window may have ended by the time the page answers, so the answer finds it through the view.
    webkit_web_view_send_message_to_page(
        m_view, webkit_user_message_new(page_messages::resend_message, g_variant_new("(s)", address.c_str())), nullptr,
        [](GObject* view, GAsyncResult* result, gpointer) {
            GRefPtr<WebKitUserMessage> reply(
                webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, nullptr));
            GVariant* answer = reply ? webkit_user_message_get_parameters(reply.get()) : nullptr;
            gboolean resent = FALSE;
            if (answer && g_variant_is_of_type(answer, G_VARIANT_TYPE("(b)")))
                g_variant_get(answer, "(b)", &resent);
            if (auto* self = static_cast<WebWindow*>(g_object_get_data(view, window_key)))
                self->events().form_resent(resent);
        },
        nullptr);
}

void WebWindow::fill_sign_in(const std::string& origin, const SavedSignIn& sign_in)
{
    webkit_web_view_send_message_to_page(
        m_view,
        webkit_user_message_new(
            page_messages::fill_message,
            g_variant_new(page_messages::fill_type, origin.c_str(), sign_in.user.c_str(), sign_in.password.c_str())),
        nullptr, nullptr, nullptr);
}

void WebWindow::show_passing_notice(const PassingNotice& notice)
{
    m_overlays->passing_notice().show(notice);
}

void WebWindow::hide_passing_notice()
{
    m_overlays->passing_notice().hide();
}

void WebWindow::show_link_hint(std::string_view text)
{
    m_overlays->link_hint().show(text);
}

void WebWindow::show_find_status(std::string_view text)
{
    m_find_bar->show_status(text);
}

void WebWindow::search_page(PageSearch search)
{
    m_find_bar->search(search);
}

void WebWindow::leave_full_screen()
{
    m_full_screen->leave();
}

void WebWindow::offer_leave_bar(bool offered)
{
    m_full_screen->offer_leave_bar(offered);
}

void WebWindow::show_load_progress_after(std::chrono::milliseconds delay)
{
    m_overlays->progress().show_after(delay);
}

void WebWindow::show_page_picture_while_pending()
{
    m_overlays->picture().start();
}

} // namespace kavetta::platform::gtk
