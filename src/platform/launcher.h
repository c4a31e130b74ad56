#pragma once

#include <string>
#include <vector>

namespace kavetta::platform {

// Starts a program directly (not through a shell) with its standard streams on the null device and
// waits for it. Every outcome is the caller's to ignore.
class Launcher {
public:
    virtual ~Launcher() = default;
    // The desktop's program that opens an address with the user's default handler for its scheme.
    virtual std::string launcher_program() const = 0;
    virtual void run_and_wait(const std::vector<std::string>& argv) = 0;
};

// Shows a file selected in the system file viewer. Best effort: returns nothing.
class FileViewer {
public:
    virtual ~FileViewer() = default;
    virtual void reveal_in_file_viewer(const std::string& absolute_path) = 0;
};

} // namespace kavetta::platform
