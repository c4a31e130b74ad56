/*
 * Answers the informational options with text built from the settings, and returns an empty
 * optional when the arguments ask for neither.
 */
#include "app/command_line.h"

namespace kavetta {

std::optional<CommandLineAnswer> answer_command_line(const AppSettings& settings,
                                                     std::span<const std::string_view> arguments)
{
    const std::string name(settings.product_name);
    // The first match wins, so "--help --version" gives the help text. Other arguments are passed
    // over without complaint, and the comparison is exact, so "--version=1" counts as one of them.
    for (std::string_view argument : arguments) {
        // Nothing after this marker is read as an option: "-- --version" gets no answer.
        if (argument == "--")
            break;
        if (argument == "--version")
            return CommandLineAnswer { name + " " + version_text(settings.version) + "\n" };
        if (argument == "--help") {
            return CommandLineAnswer {
                "Usage: " + std::string(settings.executable_name) + " [--help | --version]\n" + name
                + " shows the staff website in a window of its own.\nSite: " + std::string(settings.primary_site)
                + " (alternate: " + std::string(settings.alternate_site)
                + ")\n"
                  "Every setting is fixed when the program is built. Started again while it runs, it brings the\n"
                  "running copy's window to the front; other arguments are handed to that copy, which ignores them.\n"
                  "\n"
                  "  --help     print this help and exit\n"
                  "  --version  print the version and exit\n"
            };
        }
    }
    return std::nullopt;
}

} // namespace kavetta
