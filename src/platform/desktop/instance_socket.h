#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavetta::platform::desktop {

enum class NotifyOutcome {
    // A running copy of this user took the message; this process has nothing more to do.
    HandedOver,
    // Nothing listens at the path (no file, or a file left by a copy that did not shut down normally).
    NoRunningCopy,
    // Anything else: the path is unusable, or the listener belongs to another user.
    Unreachable,
};

// Connects to the running copy and sends it the message, but only when the path itself is a socket of
// this user (not a link to one, which anyone may put in a shared folder) and the listening peer is a
// copy of this program: a process of this user whose executable has the file name `program_name`. The
// connection is given about a second: a listener that never takes it (another user's, with a full
// backlog) counts as unreachable.
NotifyOutcome notify_running_instance(const std::string& socket_path, std::string_view message,
                                      std::string_view program_name);

// The file name of this process's executable, which its copies have too; empty when it cannot be read.
std::string own_program_name();

// Receives one whole message, as its sender wrote it.
using MessageReceiver = std::function<void(std::string message)>;

// The running copy's socket, bound and listening from the claim on, so that every later launch finds
// it; connections wait in its backlog until `serve` starts a background thread that reads each
// connection from this user to its end (within the size bound and a time bound) and hands the bytes to
// the receiver, one message after another. Destroying it stops the thread and deletes the socket file.
class InstanceListener {
public:
    virtual ~InstanceListener() = default;
    virtual void serve(std::size_t max_message_bytes, MessageReceiver receive) = 0;
    virtual bool serving() const = 0;
};

struct InstanceSocketClaim {
    enum class Outcome {
        // A running copy took the message.
        HandedOver,
        // This process holds the path and its listener.
        Claimed,
        // The path cannot be had: this process runs without a guard.
        Unguarded,
    };
    Outcome outcome;
    // Only with Claimed.
    std::unique_ptr<InstanceListener> listener;
};

// Where this user's copies meet. The shared path is the first choice; it lies in a folder that anyone
// may write to, so another user can hold it. The user's own folder, which nobody else may enter, holds
// the lock that the launches taking a socket pass one at a time, and a socket of the shared path's file
// name that serves when the shared path cannot be had.
struct InstanceRendezvous {
    std::string shared_path;
    // Absent when the user has no such folder: a launch may still hand over, but takes no socket.
    std::optional<std::string> own_directory;
    // The file name of the running copy's executable (see own_program_name).
    std::string program_name;
};

// The user's own folder: the runtime folder when it is a directory of this user's that nobody else may
// enter (owner this user, no permission for group or others, not a link), else the first of the
// `fallbacks` on the same conditions, each made with mode 0700 (its missing parents too) when missing;
// absent when none is.
std::optional<std::string> own_instance_directory(const std::optional<std::string>& runtime_dir,
                                                  const std::vector<std::string>& fallbacks);

// Hands the message to the copy of this user that listens at the shared path or in the own folder or,
// when none does, takes the first of the two that this process can have. Of any number of this user's
// processes that claim at the same moment exactly one takes a socket and the others hand over to it.
InstanceSocketClaim claim_instance_socket(const InstanceRendezvous& rendezvous, std::string_view message);

} // namespace kavetta::platform::desktop
