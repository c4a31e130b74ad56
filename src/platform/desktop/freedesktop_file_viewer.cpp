#include "platform/desktop/freedesktop_file_viewer.h"

#include <algorithm>
#include <gio/gio.h>
#include <memory>
#include <optional>
#include <vector>

namespace kavetta::platform::desktop {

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

void show_items_on_session_bus(const std::vector<std::string>& file_uris, ShowItemsAnswer answered)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        answered(base::Error { error->message });
        return;
    }

    std::vector<const char*> uris;
    for (const auto& uri : file_uris)
        uris.push_back(uri.c_str());
    uris.push_back(nullptr);
    // The answer's callback takes it back, once.
    auto pending = std::make_unique<ShowItemsAnswer>(std::move(answered));
    // The empty startup id lets the file manager take the focus by its own rules.
    g_dbus_connection_call(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris.data(), ""), nullptr, G_DBUS_CALL_FLAGS_NONE, show_items_timeout_ms,
        nullptr,
        [](GObject* bus, GAsyncResult* result, gpointer data) {
            std::unique_ptr<ShowItemsAnswer> answered(static_cast<ShowItemsAnswer*>(data));
            g_autoptr(GError) error = nullptr;
            g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
            (*answered)(reply ? base::Result<void>() : base::Result<void>(base::Error { error->message }));
        },
        pending.release());
}

void FreedesktopFileViewer::reveal_in_file_viewer(const std::vector<std::string>& absolute_paths)
{
    std::vector<std::string> uris;
    std::vector<std::string> folders;
    for (const auto& path : absolute_paths) {
        auto uri = file_uri(path.c_str());
        if (!uri)
            continue;
        uris.push_back(std::move(*uri));
        g_autofree char* folder = g_path_get_dirname(path.c_str());
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.emplace_back(folder);
    }
    if (uris.empty())
        return;
    // The file viewer lives as long as the program, so its answer finds it.
    m_show_items(uris, [this, folders](const base::Result<void>& outcome) {
        if (outcome)
            return;
        for (const auto& folder : folders)
            open_folder(folder);
    });
}

void FreedesktopFileViewer::open_folder(const std::string& folder)
{
    // Without a file manager on the bus the files cannot be selected, but their folder can still be shown.
    auto folder_uri = file_uri(folder.c_str());
    if (!folder_uri)
        return;
    std::vector<std::string> argv = m_launcher.launcher_command();
    argv.emplace_back("--");
    argv.push_back(*folder_uri);
    // Best effort like the rest of revealing a download: a failure shows nothing.
    m_launcher.start(argv, [](const base::Result<void>&) {});
}

} // namespace kavetta::platform::desktop
