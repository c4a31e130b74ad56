#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavetta::platform {

struct SemanticVersion {
    std::uint64_t major;
    std::uint64_t minor;
    std::uint64_t patch;
    std::string_view pre_release; // identifiers after "-", empty when there are none
    std::string_view build;       // metadata after "+", empty when there is none
};

// The application version as pages and the About panel see it: MAJOR.MINOR.PATCH, then "-" and the
// pre-release identifiers and "+" and the build metadata when there are any.
inline std::string version_text(const SemanticVersion& version)
{
    std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "."
        + std::to_string(version.patch);
    if (!version.pre_release.empty())
        text += "-" + std::string(version.pre_release);
    if (!version.build.empty())
        text += "+" + std::string(version.build);
    return text;
}

// Every value that shapes the application, fixed when it is built.
struct AppSettings {
    std::string_view product_name;
    // The program's file name, as a user types it.
    std::string_view executable_name;
    SemanticVersion version;
    std::string_view app_id;
    std::string_view package_description;
    std::string_view primary_site;
    std::string_view alternate_site;
    std::string_view local_content_policy;
    bool merge_script_hashes;
    bool merge_style_hashes;
    // The window icon: 32 x 32 RGBA, 8 bits a channel, rows top to bottom.
    std::uint32_t window_icon_size;
    const std::uint8_t* window_icon_rgba;
};

} // namespace kavetta::platform
