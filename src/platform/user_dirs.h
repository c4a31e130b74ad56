#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavetta {

// The per-user locations the application uses; each is absent when its base cannot be resolved.
struct UserDirs {
    std::optional<std::string> home;
    // Holds the window-state file and the moved marker.
    std::optional<std::string> config_dir;
    // Where the web view keeps this application's website data (cookies, storage).
    std::optional<std::string> website_data_dir;
    std::optional<std::string> cache_dir;
};

// The name of the window-state file in the configuration directory.
inline constexpr std::string_view window_state_file_name = ".window-state.json";

} // namespace kavetta
