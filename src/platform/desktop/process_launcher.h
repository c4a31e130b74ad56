#pragma once

#include "platform/launcher.h"

namespace kavetta::platform::desktop {

// The launcher of a POSIX desktop. Starts programs with posix_spawn: no shell, standard streams on
// /dev/null, no descriptor of this process inherited, and the exit watched from the main loop.
class ProcessLauncher final : public platform::Launcher {
public:
    // GLib's "gio open" hands the address to the desktop's default handler and accepts the
    // end-of-options marker, which xdg-open does not.
    std::vector<std::string> launcher_command() const override { return { "/usr/bin/gio", "open" }; }
    void start(const std::vector<std::string>& argv, Ended ended) override;
};

} // namespace kavetta::platform::desktop
