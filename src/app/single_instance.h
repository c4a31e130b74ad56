#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavetta {

// The rendezvous of the running copy: "/tmp/" + the identifier with "." and "-" turned into "_" +
// "_si.sock". Another build of the program speaks to the same path, so it must not change.
std::string instance_socket_path(std::string_view app_id);

// What a second launch hands over: its arguments (the program path first) and its working directory.
struct Handover {
    std::vector<std::string> args;
    std::string cwd;
    bool operator==(const Handover&) const = default;
};

// The hand-over message: the working directory, two zero bytes, then the arguments joined by single zero
// bytes. Each piece is converted from the system's bytes to UTF-8, with U+FFFD for every invalid sequence.
std::string build_handover_message(std::string_view cwd_bytes, const std::vector<std::string>& argv_bytes);

// Reads a message received by the running copy; absent when it is not valid UTF-8. A message without
// the two-zero-byte separator still counts, with an empty directory and a single empty argument.
std::optional<Handover> parse_handover_message(std::string_view message);

enum class NotifyOutcome {
    // A running copy of this user took the message; this process has nothing more to do.
    HandedOver,
    // Nothing listens at the path (no file, or a file left by a copy that did not shut down normally).
    NoRunningCopy,
    // Anything else: the path is unusable, or the listener belongs to another user.
    Unreachable,
};

// Connects to the running copy and sends it the message, but only when the listening peer runs as this
// process's own user. The connection is given about a second: a listener that never takes it (another
// user's, with a full backlog) counts as unreachable.
NotifyOutcome notify_running_instance(const std::string& socket_path, std::string_view message);

// The largest hand-over the running copy reads: the biggest command line the system lets a launch have,
// with its working directory, each byte of which may have become a three-byte U+FFFD.
std::size_t max_handover_message_bytes();

using SecondInstanceCallback = std::function<void(std::vector<std::string> args, std::string cwd)>;

// The running copy's socket, bound and listening from the probe on, so that every later launch finds
// it; connections wait in its backlog until `serve` starts a background thread that reads each
// connection from this user to its end (within a size and time bound), parses it and hands it to the
// callback, one after another. Destroying it stops the thread and deletes the socket file.
class InstanceListener;

// Keeps the application to one running copy per user. Probe before the toolkit is initialised; a
// process that handed over must end at once with status 0. The running copy takes the socket path
// during the probe, so that of any number of launches at the same moment exactly one runs:
//
//     auto guard = SingleInstanceGuard::probe(app_settings.app_id, argc, argv);
//     if (guard.handed_over())
//         return 0;
//     ...
//     guard.listen(callback); // once the main window exists; hand-overs wait until then
//
// The guard's destruction at shutdown stops the listener and removes the socket file.
class SingleInstanceGuard {
public:
    enum class Role {
        HandedOver,
        RunningCopy,
        Unguarded,
    };

    static SingleInstanceGuard probe(std::string_view app_id, int argc, char** argv);
    // The same with every input given, so that tests can use a path of their own.
    static SingleInstanceGuard probe_at(std::string socket_path, std::string_view cwd_bytes,
                                        const std::vector<std::string>& argv_bytes);

    SingleInstanceGuard(SingleInstanceGuard&&) noexcept;
    SingleInstanceGuard& operator=(SingleInstanceGuard&&) noexcept;
    ~SingleInstanceGuard();

    Role role() const { return m_role; }
    bool handed_over() const { return m_role == Role::HandedOver; }

    // Starts serving the launches that handed over since the probe and those still to come. Only the
    // running copy serves; otherwise the callback is dropped and the application goes on unguarded.
    void listen(SecondInstanceCallback callback);

    // Stops the listener and removes the socket file; done by the destructor too.
    void release();

private:
    SingleInstanceGuard(Role role, std::unique_ptr<InstanceListener> listener = nullptr);

    Role m_role;
    std::unique_ptr<InstanceListener> m_listener;
};

} // namespace kavetta
