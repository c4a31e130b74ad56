#pragma once

#include "base/result.h"

#include <functional>
#include <string>
#include <vector>

namespace kavetta::platform {

// Starts a program directly (not through a shell) with its standard streams on the null device, and
// tells how it ended without waiting for it. Every outcome is the caller's to ignore.
class Launcher {
public:
    // Called once with how the program ended: fails when it could not be started or exited with anything
    // but status 0.
    using Ended = std::function<void(const base::Result<void>& outcome)>;

    virtual ~Launcher() = default;
    // The desktop's command that opens an address with the user's default handler for its scheme: the
    // program followed by any fixed arguments it needs before the end-of-options marker.
    virtual std::vector<std::string> launcher_command() const = 0;
    // Starts argv[0] with the arguments argv and returns at once. `ended` is called from the main loop
    // once the program has exited, or before the call returns when the program cannot be started.
    virtual void start(const std::vector<std::string>& argv, Ended ended) = 0;
};

// Sets a variable in this process's environment, for itself and the helper processes its libraries
// start, unless it is set already (the user's own value is kept). Programs the launcher starts for the
// user (a browser, a mail program) never see a variable set this way: it tunes this program only.
// Called on the main thread before any launch. The process launcher defines it, since it is the one that
// leaves these variables out of what it passes on.
void set_own_environment_variable(const std::string& name, const std::string& value);

// Shows a file selected in the system file viewer. Best effort: returns nothing.
class FileViewer {
public:
    virtual ~FileViewer() = default;
    // Shows the files selected, together in one view of the file viewer where it can.
    virtual void reveal_in_file_viewer(const std::vector<std::string>& absolute_paths) = 0;
};

} // namespace kavetta::platform
