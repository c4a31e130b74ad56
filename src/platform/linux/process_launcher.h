#pragma once

#include "platform/launcher.h"

namespace kavetta {

// The launcher of a POSIX desktop. Starts programs with posix_spawn: no shell, standard streams on
// /dev/null, no descriptor of this process inherited, and the exit waited for.
class ProcessLauncher final : public platform::Launcher {
public:
    // GLib's "gio open" hands the address to the desktop's default handler and accepts the
    // end-of-options marker, which xdg-open does not.
    std::vector<std::string> launcher_command() const override { return { "/usr/bin/gio", "open" }; }
    Result<void> run_and_wait(const std::vector<std::string>& argv) override;
};

} // namespace kavetta
