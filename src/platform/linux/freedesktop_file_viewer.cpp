#include "platform/linux/freedesktop_file_viewer.h"

#include <gio/gio.h>
#include <memory>
#include <optional>
#include <vector>

namespace kavetta {

namespace {

constexpr int show_items_timeout_ms = 3000;

std::optional<std::string> file_uri(const char* path)
{
    g_autofree char* uri = g_filename_to_uri(path, nullptr, nullptr);
    if (!uri)
        return std::nullopt;
    return std::string(uri);
}

} // namespace

void show_items_on_session_bus(const std::string& uri, ShowItemsAnswer answered)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        answered(Error { error->message });
        return;
    }

    const char* uris[] = { uri.c_str(), nullptr };
    // The answer's callback takes it back, once.
    auto pending = std::make_unique<ShowItemsAnswer>(std::move(answered));
    // The empty startup id lets the file manager take the focus by its own rules.
    g_dbus_connection_call(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, show_items_timeout_ms, nullptr,
        [](GObject* bus, GAsyncResult* result, gpointer data) {
            std::unique_ptr<ShowItemsAnswer> answered(static_cast<ShowItemsAnswer*>(data));
            g_autoptr(GError) error = nullptr;
            g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
            (*answered)(reply ? Result<void>() : Result<void>(Error { error->message }));
        },
        pending.release());
}

void FreedesktopFileViewer::reveal_in_file_viewer(const std::string& absolute_path)
{
    auto uri = file_uri(absolute_path.c_str());
    if (!uri)
        return;
    // The file viewer lives as long as the program, so its answer finds it.
    m_show_items(*uri, [this, absolute_path](const Result<void>& outcome) {
        if (!outcome)
            open_folder(absolute_path);
    });
}

void FreedesktopFileViewer::open_folder(const std::string& absolute_path)
{
    // Without a file manager on the bus the file cannot be selected, but its folder can still be shown.
    g_autofree char* folder = g_path_get_dirname(absolute_path.c_str());
    auto folder_uri = file_uri(folder);
    if (!folder_uri)
        return;
    std::vector<std::string> argv = m_launcher.launcher_command();
    argv.emplace_back("--");
    argv.push_back(*folder_uri);
    // Best effort like the rest of revealing a download: a failure shows nothing.
    m_launcher.start(argv, [](const Result<void>&) {});
}

} // namespace kavetta
