#include "platform/gtk/gtk_shell.h"

#include "base/translation.h"

#include "platform/gtk/colour_scheme.h"
#include "platform/gtk/display_loss.h"
#include "platform/gtk/page_messages.h"
#include "platform/gtk/web_settings.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace kavetta::platform::gtk {

namespace {

// The one shell of the process, for the display's loss, whose handlers have no data of their own.
Shell* the_shell = nullptr;

// A Wayland launcher gives the program it starts an activation token, with which the first window may
// take the focus. GTK 3 takes it from DESKTOP_STARTUP_ID only (and reads that before the program runs);
// launchers that follow the activation protocol alone pass XDG_ACTIVATION_TOKEN. The token is spent by
// the first window and is not handed on to the programs this one starts.
void take_activation_token()
{
#ifdef GDK_WINDOWING_WAYLAND
    const char* token = g_getenv("XDG_ACTIVATION_TOKEN");
    GdkDisplay* display = gdk_display_get_default();
    if (token && *token && GDK_IS_WAYLAND_DISPLAY(display))
        gdk_wayland_display_set_startup_notification_id(display, token);
#endif
    g_unsetenv("XDG_ACTIVATION_TOKEN");
}

} // namespace

Shell::Shell(const AppSettings& settings, const UserDirs& dirs, BackendServices services)
    : m_settings(settings)
    , m_dirs(dirs)
    , m_services(std::move(services))
{
    the_shell = this;
    watch_display_loss(&Shell::tell_display_lost);
    m_running_downloads->changed = [this] { ask_again_about_quitting(); };
}

void Shell::tell_display_lost()
{
    // The display has gone: the exit event sees no open window, since none can be asked where it is any
    // more, and so the state last recorded of each is written; then the socket file is removed.
    if (the_shell) {
        the_shell->m_run.display_lost = true;
        for (auto& handler : the_shell->m_exit)
            handler();
    }
}

Shell::~Shell()
{
    the_shell = nullptr;
    m_running_downloads->changed = nullptr;
    // Windows still open at exit are destroyed here, after the exit event has seen them.
    while (!m_windows.empty())
        gtk_widget_destroy(GTK_WIDGET(m_windows.back()->gtk_window()));
}

base::Result<std::unique_ptr<Shell>> Shell::create(const AppSettings& settings, const UserDirs& dirs,
                                                   BackendServices services)
{
    // The program name becomes every window's WM_CLASS, so the desktop groups the windows under the
    // launcher whose StartupWMClass is the application identifier.
    g_set_prgname(std::string(settings.app_id).c_str());
    // GLib's application name is the name shown to the user, in the user's language: the catalogues
    // translate the product name (it is the desktop entry's Name); an organisation's other name stays.
    g_set_application_name(g_dgettext(GETTEXT_PACKAGE, std::string(settings.product_name).c_str()));
    // Without a GPU, WebKit's accelerated compositing costs about half a second of every load, tens of
    // MiB and seconds of a busy core after it, and staff pages look the same without it
    // (bench/RESULTS.md); with a GPU it costs nothing of the sort, and stays. The hardware-acceleration
    // policy "never" would say the same but leaves pages opened in pop-ups unloaded in this WebKitGTK,
    // so the engine is told through its variable, which its own processes inherit and the programs the
    // launcher starts do not; whoever set the variable keeps their own value.
    if (renders_in_software()) {
        services.set_own_environment_variable("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
        // Without compositing, pages reach the window through shared memory and the DMA-BUF renderer
        // draws nothing, yet it sets up the GL driver in this process before the first page, for about
        // 4 MiB. Whoever turned compositing back on ("0") keeps it.
        if (g_strcmp0(g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), "0") != 0)
            services.set_own_environment_variable("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
    }
    if (!gtk_init_check(nullptr, nullptr))
        return base::Error { services.texts.cannot_open_display };
    take_activation_token();
    follow_desktop_colour_scheme();

    // Every window's icon is the icon theme's by the application identifier, the name the desktop entry
    // gives, so that each size the theme holds is used and a theme may replace it; the compiled-in picture
    // stands in where no theme has it (the program run from its build tree).
    const std::string icon_name(settings.app_id);
    if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), icon_name.c_str())) {
        gtk_window_set_default_icon_name(icon_name.c_str());
    } else {
        GRefPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_data(
            settings.window_icon_rgba, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(settings.window_icon_size),
            static_cast<int>(settings.window_icon_size), static_cast<int>(settings.window_icon_size * 4), nullptr,
            nullptr));
        gtk_window_set_default_icon(icon.get());
    }
    return std::unique_ptr<Shell>(new Shell(settings, dirs, std::move(services)));
}

void Shell::ask_about_unresponsive_pages()
{
    std::vector<std::string> hosts;
    for (const auto& window : m_windows)
        if (!window->is_answering())
            if (auto host = window->events().page_host())
                hosts.push_back(std::move(*host));
    for (const auto& window : m_windows)
        window->tell_whether_answering(hosts);
}

base::Result<Window*> Shell::create_window(WindowOptions options)
{
    WebKitWebContext* context = web_context(options.engine);
    // The opener is needed only to relate the new view to it; the window does not hold it afterwards.
    std::shared_ptr<WebViewConfiguration> configuration = std::move(options.configuration);
    auto opened_by = configuration ? WebWindow::OpenedBy::Page : WebWindow::OpenedBy::Application;
    WebWindow* opener = configuration ? window_for_view(configuration->opener.get()) : nullptr;
    GObject* view = opener ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener->web_view(), nullptr))
                           : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    configuration.reset();
    m_windows.push_back(std::make_unique<WebWindow>(*this, std::move(options), WEBKIT_WEB_VIEW(view)));
    WebWindow& window = *m_windows.back();

    for (auto& handler : m_window_created)
        handler(window);
    if (opened_by == WebWindow::OpenedBy::Page)
        window.show_when_ready();
    else
        (void)window.load(window.options().start_url);
    // A web process that starts from now on has the script in its initialisation data; one that runs
    // already (the opener's, for a pop-up) is told.
    GVariant* script = g_variant_new("(ss)", window.options().top_frame_script.c_str(),
                                     window.options().pop_up_script.c_str());
    webkit_web_view_send_message_to_page(
        window.web_view(), webkit_user_message_new(page_messages::script_message, script), nullptr, nullptr, nullptr);
    if (opened_by == WebWindow::OpenedBy::Application)
        (void)window.show();
    return static_cast<Window*>(&window);
}

std::vector<Window*> Shell::windows()
{
    if (m_run.display_lost)
        return {};
    std::vector<Window*> list;
    for (auto& window : m_windows)
        list.push_back(window.get());
    return list;
}

Window* Shell::find_window(std::string_view label)
{
    for (auto& window : m_windows)
        if (window->label() == label)
            return window.get();
    return nullptr;
}

WebWindow* Shell::window_for_view(WebKitWebView* view) const
{
    for (auto& window : m_windows)
        if (window->web_view() == view)
            return window.get();
    return nullptr;
}

void Shell::forget_window(WebWindow* window)
{
    std::erase_if(m_windows, [window](const auto& owned) { return owned.get() == window; });
    if (m_windows.empty() && m_run.running)
        quit();
}

base::Result<std::vector<base::Monitor>> Shell::monitors()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return base::Error { m_services.texts.no_display };
    std::vector<base::Monitor> list;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle area;
        gdk_monitor_get_geometry(monitor, &area);
        int scale = gdk_monitor_get_scale_factor(monitor);
        list.push_back(
            { { area.x * scale, area.y * scale },
              { static_cast<std::uint32_t>(area.width * scale), static_cast<std::uint32_t>(area.height * scale) } });
    }
    return list;
}

void Shell::run_later(std::chrono::milliseconds delay, std::function<void()> task)
{
    auto* owned = new std::function<void()>(std::move(task));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        owned, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void Shell::run_on_main(std::function<void()> task)
{
    auto* owned = new std::function<void()>(std::move(task));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        owned, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

GTlsCertificate* Shell::remembered_certificate(const std::string& name) const
{
    auto found = m_certificates.find(name);
    return found == m_certificates.end() ? nullptr : found->second.get();
}

void Shell::remember_certificate(const std::string& name, GRefPtr<GTlsCertificate> certificate)
{
    m_certificates[name] = std::move(certificate);
}

void Shell::on_window_created(std::function<void(Window&)> handler)
{
    m_window_created.push_back(std::move(handler));
}

void Shell::on_exit(std::function<void()> handler)
{
    m_exit.push_back(std::move(handler));
}

base::Result<void> Shell::run(std::function<base::Result<void>()> setup)
{
    struct SetUp {
        Shell* shell;
        std::function<base::Result<void>()> step;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* set_up = static_cast<SetUp*>(data);
            auto result = set_up->step();
            if (!result) {
                set_up->shell->m_run.setup_error = result.error();
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            }
            set_up->shell->m_run.set_up = true;
            if (set_up->shell->m_run.quit_requested)
                set_up->shell->quit();
            return G_SOURCE_REMOVE;
        },
        new SetUp { this, std::move(setup) }, [](gpointer data) { delete static_cast<SetUp*>(data); });
    m_run.running = true;
    gtk_main();
    m_run.running = false;
    if (m_run.setup_error)
        return *m_run.setup_error;
    for (auto& window : m_windows)
        window->flush_geometry();
    for (auto& handler : m_exit)
        handler();
    return {};
}

void Shell::quit()
{
    m_run.quit_requested = true;
    if (!m_run.set_up || gtk_main_level() == 0)
        return;
    gtk_main_quit();
    // A modal dialog (the print dialog) runs a loop of its own, and the run cannot end before that loop
    // does: the dialog is cancelled, so that a quit of the system is not held up by an open dialog.
    // The dialogs are held while they are answered: an answer may destroy one.
    std::vector<GRefPtr<GtkDialog>> modal_dialogs;
    g_autoptr(GList) toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next) {
        if (GTK_IS_DIALOG(item->data) && gtk_window_get_modal(GTK_WINDOW(item->data)))
            modal_dialogs.push_back(GRefPtr<GtkDialog>::ref(GTK_DIALOG(item->data)));
    }
    for (const auto& dialog : modal_dialogs)
        gtk_dialog_response(dialog.get(), GTK_RESPONSE_CANCEL);
}

} // namespace kavetta::platform::gtk
