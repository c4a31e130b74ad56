#pragma once

#include "platform/app_settings.h"
#include "platform/launcher.h"
#include "platform/shell.h"
#include "platform/user_dirs.h"
#include "policy/sites.h"
#include "policy/user_actions.h"

#include <functional>
#include <optional>
#include <string>

namespace kavetta {

struct App;

// Builds a window of the application, labelled, with the site text of its bridge object; the assembly's
// window builder, which the pop-up handler calls for each page window.
using WindowBuilder =
    std::function<Result<platform::Window*>(App& app, const std::string& label, const std::string& site_text,
                                            std::optional<platform::NewWindowRequest> request)>;

// The application handle that every handler receives: everything the logic needs that is not its own.
struct App {
    const AppSettings& settings;
    const Sites& sites;
    platform::Shell& shell;
    platform::Launcher& launcher;
    platform::FileViewer& file_viewer;
    UserDirs dirs;
    WindowBuilder build_window;
    // The presses spent on new windows and hand-offs, shared by every window.
    UserActions user_actions {};
};

} // namespace kavetta
