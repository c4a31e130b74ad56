#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kavetta {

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
};

// The user's own folder: the runtime folder when it is a directory of this user's that nobody else may
// enter (owner this user, no permission for group or others, not a link), else `fallback` on the same
// conditions, made with mode 0700 when missing; absent when neither is.
std::optional<std::string> own_instance_directory(const std::optional<std::string>& runtime_dir,
                                                  const std::string& fallback);

// Hands the message to the copy of this user that listens at the shared path or in the own folder or,
// when none does, takes the first of the two that this process can have. Of any number of this user's
// processes that claim at the same moment exactly one takes a socket and the others hand over to it.
InstanceSocketClaim claim_instance_socket(const InstanceRendezvous& rendezvous, std::string_view message);

} // namespace kavetta
