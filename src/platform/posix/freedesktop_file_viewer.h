#pragma once

#include "base/result.h"
#include "platform/launcher.h"

#include <functional>
#include <string>
#include <utility>

namespace kavetta {

// Asks the desktop's file manager to show files selected: the org.freedesktop.FileManager1 ShowItems
// call on the session bus, given the file URIs.
using ShowItemsCall = std::function<Result<void>(const std::string& file_uri)>;

// The ShowItems call over GDBus, with a short time-out so that a file manager that never answers does
// not hold the web views' thread for long.
Result<void> show_items_on_session_bus(const std::string& file_uri);

// Shows a file selected in the desktop's file manager; where no file manager answers the request, opens
// the file's folder with the launcher instead.
class FreedesktopFileViewer final : public platform::FileViewer {
public:
    explicit FreedesktopFileViewer(platform::Launcher& launcher, ShowItemsCall show_items = show_items_on_session_bus)
        : m_launcher(launcher)
        , m_show_items(std::move(show_items))
    {
    }

    void reveal_in_file_viewer(const std::string& absolute_path) override;

private:
    platform::Launcher& m_launcher;
    ShowItemsCall m_show_items;
};

} // namespace kavetta
