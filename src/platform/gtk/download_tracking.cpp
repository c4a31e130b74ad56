#include "platform/gtk/download_rows.h"
#include "platform/gtk/gtk_shell.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// How a download the web context has started is followed, from its destination to its end: the window's
// download handlers are asked, and the download is shown in a row of the window they name.
namespace kavetta::platform::gtk {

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
    std::shared_ptr<RunningDownloads> running;
    bool failed = false;
    bool cancelled_by_user = false;
    bool done = false;
    DownloadError error = DownloadError::Other;
    std::optional<std::uint64_t> free_space;
    guint ask_again_source = 0;
    gint64 last_shown = 0;
    // The row that shows it, while there is one; cleared when the row is destroyed.
    GtkWidget* row = nullptr;

    DownloadTracking(DownloadHandlers handlers, std::string url, Shell* shell,
                     std::shared_ptr<RunningDownloads> running)
        : handlers(std::move(handlers))
        , url(std::move(url))
        , shell(shell)
        , running(std::move(running))
    {
        this->running->started();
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
        tracking->row = window->download_rows().add_row();
        g_object_add_weak_pointer(G_OBJECT(tracking->row), reinterpret_cast<gpointer*>(&tracking->row));
        GtkWidget* button = DownloadRows::row_button(tracking->row);
        // A row outlives its download once it tells a failure, and is then closed by its button.
        g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkWidget* button, GtkWidget* row) {
                             (void)button;
                             if (DownloadRows::row_action(row) == DownloadIndication::Action::Close)
                                 gtk_widget_destroy(row);
                         }),
                         tracking->row);
        g_signal_connect_object(button, "clicked", G_CALLBACK(+[](WebKitDownload* download, GtkWidget* button) {
                                    GtkWidget* row = gtk_widget_get_ancestor(button, GTK_TYPE_INFO_BAR);
                                    if (!row || DownloadRows::row_action(row) != DownloadIndication::Action::Cancel)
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
    WebWindow* shown_in = DownloadRows::row_window(tracking->row);
    DownloadRows::set_row(tracking->row, indication,
                          [chosen = tracking->handlers.offer_chosen, url = tracking->url, file = progress.destination,
                           shown_in](DownloadIndication::Offer::Kind offer) {
                              if (chosen)
                                  chosen(offer, url, file, *shown_in);
                          });
}

} // namespace

void Shell::on_download_started(WebKitWebContext*, WebKitDownload* download, Shell* shell)
{
    WebWindow* window = shell->window_for_view(webkit_download_get_web_view(download));
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    if (!window || !window->events().download_starting(uri ? uri : "")) {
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
                         tracking->running->ended();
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

} // namespace kavetta::platform::gtk
