#pragma once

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
// process's own user.
NotifyOutcome notify_running_instance(const std::string& socket_path, std::string_view message);

using SecondInstanceCallback = std::function<void(std::vector<std::string> args, std::string cwd)>;

class InstanceListener;

// Serves the socket path on a background thread: each connection from this user is read to its end
// (within a size and time bound), parsed, and handed to the callback, one after another. Absent when the
// path cannot be bound. Destroying the listener stops its thread and deletes the socket file.
std::unique_ptr<InstanceListener> listen_for_instances(const std::string& socket_path, SecondInstanceCallback callback);

// Keeps the application to one running copy per user. Probe before the toolkit is initialised; a
// process that handed over must end at once with status 0:
//
//     auto guard = SingleInstanceGuard::probe(app_settings.app_id, argc, argv);
//     if (guard.handed_over())
//         return 0;
//     ...
//     guard.listen(callback); // once the shell exists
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

    // Starts serving later launches. Only the running copy listens; otherwise, or when the path cannot be
    // bound, the callback is dropped and the application goes on unguarded.
    void listen(SecondInstanceCallback callback);

    // Stops the listener and removes the socket file; done by the destructor too.
    void release();

private:
    SingleInstanceGuard(Role role, std::string socket_path);

    Role m_role;
    std::string m_socket_path;
    std::unique_ptr<InstanceListener> m_listener;
};

} // namespace kavetta
