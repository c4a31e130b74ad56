#pragma once

#include <optional>
#include <string>

namespace kavetta::platform {

// The per-user locations the application uses; each is absent when its base cannot be resolved.
struct UserDirs {
    std::optional<std::string> home;
    // Holds the window-state file and the moved marker.
    std::optional<std::string> config_dir;
    // Where the web view keeps this application's website data (cookies, storage).
    std::optional<std::string> website_data_dir;
    std::optional<std::string> cache_dir;
    // The application's state that is the user's alone, such as the single-instance guard's lock.
    std::optional<std::string> state_dir;
};

// The window-state file, in the configuration directory; none without one.
inline std::optional<std::string> window_state_path(const UserDirs& dirs)
{
    if (!dirs.config_dir || dirs.config_dir->empty())
        return std::nullopt;
    return *dirs.config_dir + "/.window-state.json";
}

} // namespace kavetta::platform
