#pragma once

#include "platform/launcher.h"

#include <string>

namespace kavetta {

// Sets a variable in this process's environment, for itself and the helper processes its libraries
// start, unless it is set already (the user's own value is kept). Programs the launcher starts for the
// user (a browser, a mail program) never see a variable set this way: it tunes this program only.
// Called on the main thread before any launch.
void set_own_environment_variable(const std::string& name, const std::string& value);

// The launcher of a POSIX desktop. Starts programs with posix_spawn: no shell, standard streams on
// /dev/null, no descriptor of this process inherited, and the exit waited for.
class PosixLauncher final : public platform::Launcher {
public:
    // GLib's "gio open" hands the address to the desktop's default handler and accepts the
    // end-of-options marker, which xdg-open does not.
    std::vector<std::string> launcher_command() const override { return { "/usr/bin/gio", "open" }; }
    Result<void> run_and_wait(const std::vector<std::string>& argv) override;
};

} // namespace kavetta
