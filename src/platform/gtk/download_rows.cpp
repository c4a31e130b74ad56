#include "platform/gtk/download_rows.h"

#include "platform/gtk/gtk_shell.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kavetta::platform::gtk {

namespace {

// The row's notes of the window whose area holds it, and of the area; rows die with their window.
constexpr const char* row_window_key = "kavetta-window";
constexpr const char* row_area_key = "kavetta-area";

GtkWidget* row_button(GtkWidget* row)
{
    return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-button"));
}

DownloadIndication::Action row_action(GtkWidget* row)
{
    return static_cast<DownloadIndication::Action>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(row), "kavetta-action")));
}

WebWindow* row_window(GtkWidget* row)
{
    return static_cast<WebWindow*>(g_object_get_data(G_OBJECT(row), row_window_key));
}

} // namespace

DownloadRows::DownloadRows(WebWindow& window, GtkWidget* box,
                           std::function<DownloadArea(std::size_t rows, std::size_t ended)> area)
    : m_window(window)
    , m_box(box)
    , m_layout(std::move(area))
{
}

DownloadRows::~DownloadRows()
{
    // The rows outlive this object by a moment, while GTK takes the window apart.
    if (m_list)
        g_signal_handlers_disconnect_by_data(m_list, this);
}

void DownloadRows::build()
{
    m_area = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(m_area), "kavetta-part");
    m_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    m_clear = gtk_button_new();
    gtk_widget_set_no_show_all(m_bar, TRUE);
    gtk_box_pack_end(GTK_BOX(m_bar), m_clear, FALSE, FALSE, 0);
    gtk_widget_show(m_clear);
    g_signal_connect(m_clear, "clicked", G_CALLBACK(+[](GtkButton*, DownloadRows* self) {
                         g_autoptr(GList) rows = gtk_container_get_children(GTK_CONTAINER(self->m_list));
                         for (GList* row = rows; row; row = row->next)
                             if (row_action(GTK_WIDGET(row->data)) == DownloadIndication::Action::Close)
                                 gtk_widget_destroy(GTK_WIDGET(row->data));
                     }),
                     this);
    m_scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(m_scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(m_scroller), TRUE);
    m_list = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(m_scroller), m_list);
    g_signal_connect_swapped(m_list, "remove", G_CALLBACK(+[](DownloadRows* self) { self->lay_out(); }), this);
    gtk_box_pack_start(GTK_BOX(m_area), m_bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(m_area), m_scroller, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(m_box), m_area, FALSE, FALSE, 0);
    gtk_widget_show_all(m_area);
}

GtkWidget* DownloadRows::add_row()
{
    if (!m_area)
        build();
    GtkWidget* row = gtk_info_bar_new();
    GtkWidget* content = gtk_info_bar_get_content_area(GTK_INFO_BAR(row));
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    GtkWidget* bar = gtk_progress_bar_new();
    gtk_widget_set_hexpand(bar, TRUE);
    gtk_widget_set_valign(bar, GTK_ALIGN_CENTER);
    // Why a download failed, after its message; hidden while there is nothing to say.
    GtkWidget* detail = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(detail), 0);
    gtk_widget_set_no_show_all(detail, TRUE);
    gtk_box_pack_start(GTK_BOX(content), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), detail, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), bar, TRUE, TRUE, 0);
    GtkWidget* button = gtk_button_new();
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_action_area(GTK_INFO_BAR(row))), button);
    g_object_set_data(G_OBJECT(row), "kavetta-label", label);
    g_object_set_data(G_OBJECT(row), "kavetta-bar", bar);
    g_object_set_data(G_OBJECT(row), "kavetta-detail", detail);
    g_object_set_data(G_OBJECT(row), "kavetta-button", button);
    g_object_set_data(G_OBJECT(row), row_window_key, &m_window);
    g_object_set_data(G_OBJECT(row), row_area_key, this);
    gtk_box_pack_start(GTK_BOX(m_list), row, FALSE, FALSE, 0);
    gtk_widget_show_all(row);
    return row;
}

void DownloadRows::lay_out()
{
    g_autoptr(GList) rows = gtk_container_get_children(GTK_CONTAINER(m_list));
    std::size_t count = 0;
    std::size_t ended = 0;
    int row_height = 0;
    for (GList* row = rows; row; row = row->next) {
        ++count;
        if (row_action(GTK_WIDGET(row->data)) == DownloadIndication::Action::Close)
            ++ended;
        int natural = 0;
        gtk_widget_get_preferred_height(GTK_WIDGET(row->data), nullptr, &natural);
        row_height = std::max(row_height, natural);
    }
    const DownloadArea area = m_layout(count, ended);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(m_scroller),
                                               static_cast<int>(area.rows_shown) * row_height);
    gtk_button_set_label(GTK_BUTTON(m_clear), area.clear_label.c_str());
    gtk_widget_set_visible(m_bar, area.offers_clear);
    gtk_widget_set_visible(m_area, count > 0);
}

namespace {

// What a row does when one of its download's offers is chosen.
using DownloadOfferChosen = std::function<void(DownloadIndication::Offer::Kind offer)>;

void set_offers(GtkWidget* row, const std::vector<DownloadIndication::Offer>& offers, DownloadOfferChosen on_offer)
{
    GtkWidget* actions = gtk_info_bar_get_action_area(GTK_INFO_BAR(row));
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(actions));
    for (GList* child = children; child; child = child->next)
        if (g_object_get_data(G_OBJECT(child->data), "kavetta-offer"))
            gtk_widget_destroy(GTK_WIDGET(child->data));
    if (offers.empty())
        return;
    attach_data(row, "kavetta-on-offer", std::make_unique<DownloadOfferChosen>(std::move(on_offer)));
    for (const auto& offer : offers) {
        GtkWidget* button = gtk_button_new_with_label(offer.label.c_str());
        g_object_set_data(G_OBJECT(button), "kavetta-offer", GINT_TO_POINTER(static_cast<int>(offer.kind) + 1));
        g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkWidget* button, GtkWidget* row) {
                             const auto kind = static_cast<DownloadIndication::Offer::Kind>(
                                 GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "kavetta-offer")) - 1);
                             auto* chosen = static_cast<DownloadOfferChosen*>(
                                 g_object_get_data(G_OBJECT(row), "kavetta-on-offer"));
                             if (chosen && *chosen)
                                 (*chosen)(kind);
                             // A download tried again has a row of its own.
                             if (kind == DownloadIndication::Offer::Kind::TryAgain)
                                 gtk_widget_destroy(row);
                         }),
                         row);
        gtk_container_add(GTK_CONTAINER(actions), button);
        gtk_widget_show(button);
    }
    // The row's own button, which closes it, comes last.
    gtk_box_reorder_child(GTK_BOX(actions), row_button(row), -1);
}

void set_row(GtkWidget* row, const DownloadIndication& indication, DownloadOfferChosen on_offer)
{
    auto* label = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-label"));
    auto* bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-bar"));
    auto* detail = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-detail"));
    gtk_label_set_text(GTK_LABEL(label), indication.message.c_str());
    gtk_label_set_text(GTK_LABEL(detail), indication.detail.c_str());
    gtk_widget_set_visible(detail, !indication.detail.empty());
    set_offers(row, indication.offers, std::move(on_offer));
    if (indication.action == DownloadIndication::Action::Close) {
        gtk_info_bar_set_message_type(GTK_INFO_BAR(row), indication.failure ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO);
        gtk_widget_hide(bar);
    } else if (indication.fraction) {
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), *indication.fraction);
    } else {
        gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar));
    }
    gtk_button_set_label(GTK_BUTTON(row_button(row)), indication.action_label.c_str());
    g_object_set_data(G_OBJECT(row), "kavetta-action", GINT_TO_POINTER(static_cast<int>(indication.action)));
    static_cast<DownloadRows*>(g_object_get_data(G_OBJECT(row), row_area_key))->lay_out();
}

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
        tracking->row = window->download_rows().add_row();
        g_object_add_weak_pointer(G_OBJECT(tracking->row), reinterpret_cast<gpointer*>(&tracking->row));
        GtkWidget* button = row_button(tracking->row);
        // A row outlives its download once it tells a failure, and is then closed by its button.
        g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkWidget* button, GtkWidget* row) {
                             (void)button;
                             if (row_action(row) == DownloadIndication::Action::Close)
                                 gtk_widget_destroy(row);
                         }),
                         tracking->row);
        g_signal_connect_object(button, "clicked", G_CALLBACK(+[](WebKitDownload* download, GtkWidget* button) {
                                    GtkWidget* row = gtk_widget_get_ancestor(button, GTK_TYPE_INFO_BAR);
                                    if (!row || row_action(row) != DownloadIndication::Action::Cancel)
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
    WebWindow* shown_in = row_window(tracking->row);
    set_row(tracking->row, indication,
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

} // namespace kavetta::platform::gtk
