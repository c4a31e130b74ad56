#pragma once

#include "platform/app_settings.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kavetta::app {

// What the program prints and ends with when its command line asks for help or for its version. Either
// is answered at once, before the single-instance guard, the display or the toolkit: a user or a
// packager asking what the program is never starts it or hands over to a running copy.
struct CommandLineAnswer {
    std::string text; // for standard output, ending in a newline
};

// The answer to the first "--help" or "--version" among the arguments (those after the program's name),
// or nothing when there is neither: then the arguments keep the meaning they have always had, handed to
// a running copy that ignores them. A "--" ends the options, so what follows it is never read as one.
std::optional<CommandLineAnswer> answer_command_line(const platform::AppSettings& settings,
                                                     std::span<const std::string_view> arguments);

} // namespace kavetta::app
