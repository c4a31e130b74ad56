#pragma once

#include "base/result.h"
#include "platform/launcher.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kavetta::platform::desktop {

// What the file manager answered a ShowItems call: done, or the failure that left the file unshown.
using ShowItemsAnswer = std::function<void(base::Result<void> outcome)>;

// Asks the desktop's file manager to show files selected: the org.freedesktop.FileManager1 ShowItems
// call on the session bus, given the file URIs. It returns at once; the answer comes later, on the
// thread that runs the main loop.
using ShowItemsCall = std::function<void(const std::vector<std::string>& file_uris, ShowItemsAnswer answered)>;

// The ShowItems call over GDBus, asynchronous so that a file manager that is slow or never answers holds
// up neither the web views nor the downloads that finish meanwhile; a short time-out ends the wait.
void show_items_on_session_bus(const std::vector<std::string>& file_uris, ShowItemsAnswer answered);

// Shows files selected in the desktop's file manager, all in one request; where no file manager answers
// it, opens each of their folders once with the launcher instead.
class FreedesktopFileViewer final : public platform::FileViewer {
public:
    explicit FreedesktopFileViewer(platform::Launcher& launcher, ShowItemsCall show_items = show_items_on_session_bus)
        : m_launcher(launcher)
        , m_show_items(std::move(show_items))
    {
    }

    void reveal_in_file_viewer(const std::vector<std::string>& absolute_paths) override;

private:
    void open_folder(const std::string& folder);

    platform::Launcher& m_launcher;
    ShowItemsCall m_show_items;
};

} // namespace kavetta::platform::desktop
