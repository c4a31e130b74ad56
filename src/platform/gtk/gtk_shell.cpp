#include "platform/gtk/gtk_shell.h"

#include "base/program_folder.h"
#include "base/translation.h"

#include "platform/gtk/menu_bar.h"
#include "platform/gtk/page_messages.h"
#include "platform/gtk/web_settings.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#include <glib-unix.h>
#include <unistd.h>

namespace kavetta::platform::gtk {

namespace {

// The one shell of the process, for the display's error handler, which has no data of its own.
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

constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* settings_interface = "org.freedesktop.portal.Settings";
constexpr const char* appearance_namespace = "org.freedesktop.appearance";
constexpr const char* colour_scheme_key = "color-scheme";

// The settings portal's colour scheme: 1 asks for dark, 2 for light, 0 says nothing, and GTK's own
// setting (the theme's, the user's settings.ini) stands. Pages take prefers-color-scheme from it.
// The portal's first version wraps the value in one variant more than its second: both are unwrapped.
void apply_colour_scheme(GRefPtr<GVariant> value)
{
    while (value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_VARIANT))
        value = GRefPtr<GVariant>(g_variant_get_variant(value.get()));
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32))
        return;
    const guint32 scheme = g_variant_get_uint32(value.get());
    if (scheme == 1 || scheme == 2)
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", scheme == 1, nullptr);
}

// Asks the desktop's settings portal for its colour scheme without holding up the start, and follows its
// changes. Where no portal answers, GTK's setting stays.
void follow_desktop_colour_scheme()
{
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return;
    g_dbus_connection_signal_subscribe(
        bus, portal_name, settings_interface, "SettingChanged", portal_path, appearance_namespace,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters, gpointer) {
            const char* name_space = nullptr; // NOLINT(misc-const-correctness): written by g_variant_get
            const char* key = nullptr;
            GVariant* value = nullptr;
            g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
            GRefPtr<GVariant> owned(value);
            if (g_strcmp0(key, colour_scheme_key) == 0)
                apply_colour_scheme(std::move(owned));
        },
        nullptr, nullptr);
    g_dbus_connection_call(
        bus, portal_name, portal_path, settings_interface, "Read",
        g_variant_new("(ss)", appearance_namespace, colour_scheme_key), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
        [](GObject* bus, GAsyncResult* result, gpointer) {
            g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
            if (reply)
                apply_colour_scheme(GRefPtr<GVariant>(g_variant_get_child_value(reply, 0)));
        },
        nullptr);
}

} // namespace

Shell::Shell(const AppSettings& settings, const UserDirs& dirs, BackendServices services)
    : m_settings(settings)
    , m_dirs(dirs)
    , m_services(std::move(services))
{
    the_shell = this;
    // Without a handler of the program's own, losing the display ends the process inside the toolkit,
    // and nothing of the session's window state is kept.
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

void Shell::end_after_display_lost()
{
    // The display has gone (the session ended, the X server or the compositor stopped): the exit event
    // sees no open window, since none can be asked where it is any more, and so the state last
    // recorded of each is written; then the socket file is removed. Neither Xlib nor the toolkit can go
    // on, so the process ends here.
    if (the_shell) {
        the_shell->m_display_lost = true;
        for (auto& handler : the_shell->m_exit)
            handler();
    }
    _exit(1);
}

Shell::~Shell()
{
    the_shell = nullptr;
    // Windows still open at exit are destroyed here, after the exit event has seen them.
    while (!m_windows.empty())
        gtk_widget_destroy(GTK_WIDGET(m_windows.back()->gtk_window()));
}

Result<std::unique_ptr<Shell>> Shell::create(const AppSettings& settings, const UserDirs& dirs,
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
        return Error { "cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)" };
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

WebKitWebContext* Shell::web_context(const EngineSettings& engine)
{
    // Made with the first window, after the site choice has looked at whether the website-data directory
    // exists: WebKit creates that directory as soon as it is configured.
    if (m_context)
        return m_context.get();

    GRefPtr<WebKitWebsiteDataManager> data_manager;
    if (m_dirs.website_data_dir && m_dirs.cache_dir)
        data_manager = GRefPtr<WebKitWebsiteDataManager>(
            webkit_website_data_manager_new("base-data-directory", m_dirs.website_data_dir->c_str(),
                                            "base-cache-directory", m_dirs.cache_dir->c_str(), nullptr));
    else
        data_manager = GRefPtr<WebKitWebsiteDataManager>(webkit_website_data_manager_new_ephemeral());
    m_context = GRefPtr<WebKitWebContext>(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    WebKitWebContext* context = m_context.get();
    configure_web_context(context);

    // WebKitGTK keeps cookies in memory unless told otherwise; staff stay signed in across runs.
    if (m_dirs.website_data_dir && !webkit_website_data_manager_is_ephemeral(data_manager.get())) {
        g_autofree char* cookies = g_build_filename(m_dirs.website_data_dir->c_str(), "cookies.sqlite", nullptr);
        webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context), cookies,
                                                     WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }

    // The sandboxed web process sees only what it is shown: the extension's directory, read-only, by its
    // canonical name, the one the sandbox shows it by.
    std::string extensions = beside_program(KAVETTA_WEB_EXTENSIONS_FROM_PROGRAM);
    webkit_web_context_set_web_extensions_directory(context, extensions.c_str());
    webkit_web_context_add_path_to_sandbox(context, extensions.c_str(), TRUE);
    g_signal_connect(context, "initialize-web-extensions", G_CALLBACK(on_initialize_web_extensions), this);
    webkit_web_context_register_uri_scheme(
        context, local_scheme, reinterpret_cast<WebKitURISchemeRequestCallback>(on_app_scheme_request), this, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          local_scheme);
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), this);

    // Pages of these origins find notifications granted without a prompt; every other page's request
    // is refused by each view's permission handler.
    g_autolist(WebKitSecurityOrigin) allowed = nullptr;
    for (const std::string& origin : engine.notification_origins)
        allowed = g_list_prepend(allowed, webkit_security_origin_new_for_uri(origin.c_str()));
    webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);

    // The engine checks with the dictionaries that are installed among these and passes over the others.
    std::vector<const char*> languages;
    for (const std::string& language : engine.spelling_languages)
        languages.push_back(language.c_str());
    languages.push_back(nullptr);
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
    webkit_web_context_set_spell_checking_languages(context, languages.data());
    return context;
}

void Shell::on_app_scheme_request(WebKitURISchemeRequest* request, Shell* shell)
{
    // The creation URL of the requesting view names the origin that may read the answer.
    std::string creation_url;
    if (auto* window = shell->window_for_view(webkit_uri_scheme_request_get_web_view(request)))
        creation_url = window->options().start_url;
    LocalResponse answer = shell->m_services.local_requests(webkit_uri_scheme_request_get_uri(request), creation_url);

    gsize length = answer.body.size();
    GRefPtr<GBytes> bytes(g_bytes_new(answer.body.data(), length));
    GRefPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GRefPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(length)));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    GRefPtr<SoupMessageHeaders> headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    for (const auto& [name, value] : answer.headers)
        soup_message_headers_append(headers.get(), name.c_str(), value.c_str());
    // The response takes over the headers.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void Shell::on_initialize_web_extensions(WebKitWebContext* context, Shell* shell)
{
    GVariantBuilder scripts;
    g_variant_builder_init(&scripts, G_VARIANT_TYPE("a{ts}"));
    for (auto& window : shell->m_windows)
        g_variant_builder_add(&scripts, "{ts}", webkit_web_view_get_page_id(window->web_view()),
                              window->options().top_frame_script.c_str());
    // Every window's pop-up script is the same one.
    const char* pop_up_script = shell->m_windows.empty() ? ""
                                                         : shell->m_windows.front()->options().pop_up_script.c_str();
    webkit_web_context_set_web_extensions_initialization_user_data(
        context, g_variant_new(page_messages::scripts_type, &scripts, pop_up_script));
}

namespace {

// What the program keeps of one download, owned by the download until it is finalised.
struct DownloadTracking {
    // The handlers of the window that started it, which the download may outlive.
    DownloadHandlers handlers;
    std::string url;
    Shell* shell = nullptr;
    // The label of the window that started it, and the page that window showed then.
    std::string window_label;
    std::string page_address;
    std::shared_ptr<unsigned> running;
    bool failed = false;
    bool cancelled_by_user = false;
    bool done = false;
    DownloadError error = DownloadError::Other;
    std::optional<std::uint64_t> free_space;
    guint ask_again_source = 0;
    gint64 last_shown = 0;
    // The row that shows it, while there is one; cleared when the row is destroyed.
    GtkWidget* row = nullptr;

    DownloadTracking(DownloadHandlers handlers, std::string url, Shell* shell, std::shared_ptr<unsigned> running)
        : handlers(std::move(handlers))
        , url(std::move(url))
        , shell(shell)
        , running(std::move(running))
    {
        ++*this->running;
    }
    DownloadTracking(const DownloadTracking&) = delete;
    DownloadTracking& operator=(const DownloadTracking&) = delete;
    ~DownloadTracking()
    {
        if (ask_again_source)
            g_source_remove(ask_again_source);
        if (row)
            g_object_remove_weak_pointer(G_OBJECT(row), reinterpret_cast<gpointer*>(&row));
    }
};

// How often a running download's row is brought up to date at most: data arrives in small pieces.
constexpr gint64 download_row_interval_microseconds = 100000;

void show_download(WebKitDownload* download, DownloadTracking* tracking);

// The bytes free on the file system of the folder a download's destination (a path, or a file URI in
// older versions of the web view) is in.
std::optional<std::uint64_t> free_space_at(const char* destination)
{
    if (!destination)
        return std::nullopt;
    GRefPtr<GFile> file(g_file_new_for_commandline_arg(destination));
    GRefPtr<GFile> folder(g_file_get_parent(file.get()));
    if (!folder)
        return std::nullopt;
    GRefPtr<GFileInfo> info(
        g_file_query_filesystem_info(folder.get(), G_FILE_ATTRIBUTE_FILESYSTEM_FREE, nullptr, nullptr));
    if (!info || !g_file_info_has_attribute(info.get(), G_FILE_ATTRIBUTE_FILESYSTEM_FREE))
        return std::nullopt;
    return g_file_info_get_attribute_uint64(info.get(), G_FILE_ATTRIBUTE_FILESYSTEM_FREE);
}

void ask_again_later(WebKitDownload* download, DownloadTracking* tracking, std::chrono::milliseconds delay)
{
    if (tracking->ask_again_source)
        g_source_remove(tracking->ask_again_source);
    // The download holds the tracking, and the source is removed with it; the download is held meanwhile.
    tracking->ask_again_source = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
            auto* download = static_cast<WebKitDownload*>(data);
            auto* tracking = static_cast<DownloadTracking*>(g_object_get_data(G_OBJECT(download), "kavetta-tracking"));
            tracking->ask_again_source = 0;
            show_download(download, tracking);
            return G_SOURCE_REMOVE;
        },
        g_object_ref(download), g_object_unref);
}

void show_download(WebKitDownload* download, DownloadTracking* tracking)
{
    DownloadProgress progress;
    if (const char* destination = webkit_download_get_destination(download)) {
        g_autofree char* file = g_filename_from_uri(destination, nullptr, nullptr);
        progress.destination = file ? file : destination;
    }
    progress.running_for = std::chrono::milliseconds(
        static_cast<std::int64_t>(webkit_download_get_elapsed_time(download) * 1000));
    progress.received = webkit_download_get_received_data_length(download);
    if (WebKitURIResponse* response = webkit_download_get_response(download)) {
        if (guint64 length = webkit_uri_response_get_content_length(response))
            progress.expected = length;
        progress.status = webkit_uri_response_get_status_code(response);
        if (const char* type = webkit_uri_response_get_mime_type(response))
            progress.mime_type = type;
    }
    progress.failed = tracking->failed;
    progress.done = tracking->done;
    progress.error = tracking->error;
    progress.free_space = tracking->free_space;
    progress.page_address = tracking->page_address;
    progress.window_closed = !tracking->shell->find_window(tracking->window_label);
    DownloadIndication indication = tracking->handlers.progress(progress);
    if (!indication.shown) {
        if (indication.ask_again_after)
            ask_again_later(download, tracking, *indication.ask_again_after);
        return;
    }
    if (!tracking->row) {
        std::vector<std::string> open_windows;
        for (const auto& candidate : tracking->shell->web_windows())
            open_windows.push_back(candidate->label());
        const std::optional<std::string> label = tracking->handlers.shown_in(open_windows);
        WebWindow* window = nullptr;
        for (const auto& candidate : tracking->shell->web_windows())
            if (label && candidate->label() == *label)
                window = candidate.get();
        if (!window)
            return;
        tracking->row = window->add_download_row();
        g_object_add_weak_pointer(G_OBJECT(tracking->row), reinterpret_cast<gpointer*>(&tracking->row));
        GtkWidget* button = WebWindow::download_row_button(tracking->row);
        // A row outlives its download once it tells a failure, and is then closed by its button.
        g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkWidget* button, GtkWidget* row) {
                             (void)button;
                             if (WebWindow::download_row_action(row) == DownloadIndication::Action::Close)
                                 gtk_widget_destroy(row);
                         }),
                         tracking->row);
        g_signal_connect_object(button, "clicked", G_CALLBACK(+[](WebKitDownload* download, GtkWidget* button) {
                                    GtkWidget* row = gtk_widget_get_ancestor(button, GTK_TYPE_INFO_BAR);
                                    if (!row
                                        || WebWindow::download_row_action(row) != DownloadIndication::Action::Cancel)
                                        return;
                                    auto* tracking = static_cast<DownloadTracking*>(
                                        g_object_get_data(G_OBJECT(download), "kavetta-tracking"));
                                    tracking->cancelled_by_user = true;
                                    webkit_download_cancel(download);
                                }),
                                download, G_CONNECT_SWAPPED);
    }
    tracking->last_shown = g_get_monotonic_time();
    // The row may outlive the download, and the row's window is the one a try again downloads in.
    WebWindow* shown_in = WebWindow::download_row_window(tracking->row);
    WebWindow::set_download_row(tracking->row, indication,
                                [chosen = tracking->handlers.offer_chosen, url = tracking->url,
                                 file = progress.destination, shown_in](DownloadIndication::Offer::Kind offer) {
                                    if (chosen)
                                        chosen(offer, url, file, *shown_in);
                                });
}

} // namespace

void Shell::ask_about_unresponsive_pages()
{
    std::vector<std::string> hosts;
    for (const auto& window : m_windows)
        if (!window->is_answering())
            if (auto host = window->events().page_host())
                hosts.push_back(std::move(*host));
    for (const auto& window : m_windows)
        window->ask_while_unresponsive(hosts);
}

void Shell::on_download_started(WebKitWebContext*, WebKitDownload* download, Shell* shell)
{
    WebWindow* window = shell->window_for_view(webkit_download_get_web_view(download));
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    if (!window
        || !window->options().downloads.allowed(window->address(), window->take_navigation_press(uri ? uri : ""))) {
        webkit_download_cancel(download);
        return;
    }
    // The download owns its tracking, which its signal handlers reach until it is finalised.
    DownloadTracking* tracking = attach_data(
        download, "kavetta-tracking",
        std::make_unique<DownloadTracking>(window->options().downloads,
                                           webkit_uri_request_get_uri(webkit_download_get_request(download)), shell,
                                           shell->m_running_downloads));
    tracking->window_label = window->label();
    tracking->page_address = window->address();

    g_signal_connect(
        download, "decide-destination",
        G_CALLBACK(+[](WebKitDownload* download, const char* suggested, DownloadTracking* tracking) -> gboolean {
            auto destination = tracking->handlers.requested(tracking->url, suggested ? suggested : "");
            if (!destination) {
                webkit_download_cancel(download);
                return TRUE;
            }
            // The empty file that reserved the name is this download's own; nothing else is
            // ever overwritten.
            webkit_download_set_allow_overwrite(download, TRUE);
            webkit_download_set_destination(download, destination->c_str());
            return TRUE;
        }),
        tracking);
    g_signal_connect(
        download, "received-data", G_CALLBACK(+[](WebKitDownload* download, guint64, DownloadTracking* tracking) {
            // Until it is shown, the logic's own time to ask again stands.
            if (tracking->row && g_get_monotonic_time() - tracking->last_shown >= download_row_interval_microseconds)
                show_download(download, tracking);
        }),
        tracking);
    g_signal_connect(download, "failed",
                     G_CALLBACK(+[](WebKitDownload* download, GError* error, DownloadTracking* tracking) {
                         tracking->failed = true;
                         if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK)) {
                             tracking->error = DownloadError::Network;
                         } else if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)) {
                             tracking->error = DownloadError::Destination;
                             tracking->free_space = free_space_at(webkit_download_get_destination(download));
                         } else {
                             tracking->error = DownloadError::Other;
                         }
                     }),
                     tracking);
    // WebKit sends "finished" after "failed" too, so the outcome is handled here once.
    g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload* download, DownloadTracking* tracking) {
                         std::optional<std::string> path;
                         if (const char* destination = webkit_download_get_destination(download)) {
                             g_autofree char* file = g_filename_from_uri(destination, nullptr, nullptr);
                             path = file ? std::string(file) : std::string(destination);
                         }
                         if (tracking->ask_again_source) {
                             g_source_remove(tracking->ask_again_source);
                             tracking->ask_again_source = 0;
                         }
                         --*tracking->running;
                         // A cancel of the user's is no failure to tell, and its row goes; any other end
                         // stays told in its row until the row is closed.
                         if (tracking->cancelled_by_user) {
                             if (tracking->row)
                                 gtk_widget_destroy(tracking->row);
                         } else {
                             tracking->done = !tracking->failed;
                             show_download(download, tracking);
                         }
                         WebKitURIResponse* response = webkit_download_get_response(download);
                         tracking->handlers.finished(tracking->url, path, !tracking->failed,
                                                     response ? webkit_uri_response_get_status_code(response) : 0);
                     }),
                     tracking);
    show_download(download, tracking);
}

Result<Window*> Shell::create_window(WindowOptions options)
{
    WebKitWebContext* context = web_context(options.engine);
    // The opener is needed only to relate the new view to it; the window does not hold it afterwards.
    std::shared_ptr<WebViewConfiguration> configuration = std::move(options.configuration);
    auto opened_by = configuration ? WebWindow::OpenedBy::Page : WebWindow::OpenedBy::Application;
    WebWindow* opener = configuration ? window_for_view(configuration->opener.get()) : nullptr;
    GObject* view = opener ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener->web_view(), nullptr))
                           : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    configuration.reset();
    m_windows.push_back(std::make_unique<WebWindow>(*this, std::move(options), WEBKIT_WEB_VIEW(view), opened_by));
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
    if (m_display_lost)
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
    if (m_windows.empty() && m_running)
        quit();
}

Result<std::vector<Monitor>> Shell::monitors()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return Error { "no display" };
    std::vector<Monitor> list;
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

void Shell::set_menu(menu::Menu menu, std::function<void(std::string_view id)> on_menu_event,
                     std::function<void(Window& target, std::string_view id)> on_pointer_command)
{
    m_menu = std::move(menu);
    m_on_menu_event = std::move(on_menu_event);
    m_on_pointer_command = std::move(on_pointer_command);
}

GtkWidget* Shell::attach_menu_bar(WebWindow& window, GtkWidget* box)
{
    if (m_menu.submenus.empty())
        return nullptr;
    GRefPtr<GtkAccelGroup> accelerators(gtk_accel_group_new());
    gtk_window_add_accel_group(window.gtk_window(), accelerators.get());
    MenuActions actions;
    actions.on_application_item = [this](std::string_view id) {
        if (m_on_menu_event)
            m_on_menu_event(id);
    };
    actions.about = [this, &window] {
        // The logo is the windows' icon: the theme's, drawn at the dialog's size, or the compiled-in one.
        const char* icon_name = gtk_window_get_default_icon_name();
        GList* icons = icon_name ? nullptr : gtk_window_get_default_icon_list();
        const void* logo = icon_name;
        if (icons)
            logo = icons->data;
        // The description is the desktop entry's Comment, translated with it.
        gtk_show_about_dialog(window.gtk_window(), "program-name", g_get_application_name(), "version",
                              version_text(m_settings.version).c_str(), "comments",
                              g_dgettext(GETTEXT_PACKAGE, std::string(m_settings.package_description).c_str()),
                              icon_name ? "logo-icon-name" : "logo", logo, nullptr);
        g_list_free(icons);
    };
    actions.quit = [this, &window] { quit_by_user(window.gtk_window()); };
    actions.shown_entries = m_services.shown_entries;
    actions.page_takes_keys_first = [&window] { return window.page_takes_keys_first(); };
    GtkWidget* bar = build_gtk_menu_bar(m_menu, window.gtk_window(), accelerators.get(), actions);
    // The view may outlive its window for a moment, so the window is looked up when the pointer acts.
    connect_pointer_bindings(m_menu, GTK_WIDGET(window.web_view()),
                             [this, view = window.web_view()](std::string_view id) {
                                 WebWindow* target = window_for_view(view);
                                 if (target && m_on_pointer_command)
                                     m_on_pointer_command(*target, id);
                             });
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    return bar;
}

Result<void> Shell::run(std::function<Result<void>()> setup)
{
    struct SetUp {
        Shell* shell;
        std::function<Result<void>()> step;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* set_up = static_cast<SetUp*>(data);
            auto result = set_up->step();
            if (!result) {
                set_up->shell->m_setup_error = result.error();
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            }
            set_up->shell->m_set_up = true;
            if (set_up->shell->m_quit_requested)
                set_up->shell->quit();
            return G_SOURCE_REMOVE;
        },
        new SetUp { this, std::move(setup) }, [](gpointer data) { delete static_cast<SetUp*>(data); });
    m_running = true;
    gtk_main();
    m_running = false;
    if (m_setup_error)
        return *m_setup_error;
    for (auto& window : m_windows)
        window->flush_geometry();
    for (auto& handler : m_exit)
        handler();
    return {};
}

void Shell::show_keyboard_shortcuts(GtkWindow* parent)
{
    if (!m_shortcuts_window && m_services.shown_entries) {
        m_shortcuts_window = build_shortcuts_window(m_menu, parent, m_services.shown_entries);
        g_object_add_weak_pointer(G_OBJECT(m_shortcuts_window), reinterpret_cast<gpointer*>(&m_shortcuts_window));
    }
    if (m_shortcuts_window)
        gtk_window_present(GTK_WINDOW(m_shortcuts_window));
}

void Shell::show_command_state(WebWindow& window)
{
    if (!window.menu_bar() || !m_services.can_act)
        return;
    WebKitWebView* view = window.web_view();
    const menu::WindowCommandState state {
        .can_go_back = webkit_web_view_can_go_back(view) != FALSE,
        .can_go_forward = webkit_web_view_can_go_forward(view) != FALSE,
        .zoom = webkit_web_view_get_zoom_level(view),
    };
    show_command_sensitivity(window.menu_bar(),
                             [this, &state](menu::Command command) { return m_services.can_act(command, state); });
}

void Shell::set_quit_question(std::function<std::optional<QuitQuestion>(unsigned running_downloads)> question)
{
    m_quit_question = std::move(question);
}

void Shell::quit_by_user(GtkWindow* parent)
{
    auto question = m_quit_question ? m_quit_question(*m_running_downloads) : std::nullopt;
    if (question)
        show_quit_question(parent, *question);
    else
        quit();
}

bool Shell::asks_before_closing(WebWindow& window)
{
    if (m_windows.size() != 1 || m_windows.front().get() != &window || !m_quit_question)
        return false;
    auto question = m_quit_question(*m_running_downloads);
    if (question)
        show_quit_question(window.gtk_window(), *question);
    return question.has_value();
}

void Shell::show_quit_question(GtkWindow* parent, const QuitQuestion& question)
{
    if (m_quit_dialog) {
        gtk_window_present(GTK_WINDOW(m_quit_dialog));
        return;
    }
    // Modal, as a browser's question before it closes with downloads running; the system's quit cancels
    // it as any modal dialog (see quit), and Escape or closing it is the same as staying.
    m_quit_dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
        GTK_BUTTONS_NONE, "%s", question.message.c_str());
    g_object_add_weak_pointer(G_OBJECT(m_quit_dialog), reinterpret_cast<gpointer*>(&m_quit_dialog));
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(m_quit_dialog), "%s", question.detail.c_str());
    GtkWidget* stay = gtk_dialog_add_button(GTK_DIALOG(m_quit_dialog), question.stay_label.c_str(),
                                            GTK_RESPONSE_CANCEL);
    GtkWidget* quit_button = gtk_dialog_add_button(GTK_DIALOG(m_quit_dialog), question.quit_label.c_str(),
                                                   GTK_RESPONSE_ACCEPT);
    gtk_style_context_add_class(gtk_widget_get_style_context(quit_button), GTK_STYLE_CLASS_DESTRUCTIVE_ACTION);
    gtk_dialog_set_default_response(GTK_DIALOG(m_quit_dialog), GTK_RESPONSE_CANCEL);
    g_signal_connect(m_quit_dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, int response, Shell* shell) {
                         gtk_widget_destroy(GTK_WIDGET(dialog));
                         if (response == GTK_RESPONSE_ACCEPT)
                             shell->quit();
                     }),
                     this);
    gtk_widget_show_all(m_quit_dialog);
    // The message's labels take the focus otherwise, and show their text selected.
    gtk_widget_grab_focus(stay);
    gtk_window_present(GTK_WINDOW(m_quit_dialog));
}

void Shell::quit()
{
    m_quit_requested = true;
    if (!m_set_up || gtk_main_level() == 0)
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
