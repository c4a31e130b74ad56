#include "platform/desktop/instance_socket.h"

#include "platform/desktop/instance_listener.h"
#include "platform/desktop/unix_socket.h"

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kavetta::platform::desktop {

namespace {

// How long a launch waits for a listener to take its connection, and for its turn to take the path.
constexpr auto connect_deadline = std::chrono::seconds(1);
constexpr auto retry_interval = std::chrono::milliseconds(5);

NotifyOutcome outcome_of_error(int error)
{
    return error == ENOENT || error == ECONNREFUSED ? NotifyOutcome::NoRunningCopy : NotifyOutcome::Unreachable;
}

// Clears the way for this process's own socket: nothing at the path, or a socket of this user left by a
// copy that did not shut down normally. Anything else there belongs to someone else and stays.
bool take_over_path(const std::string& path)
{
    struct stat status { };
    if (lstat(path.c_str(), &status) != 0)
        return errno == ENOENT;
    if (!S_ISSOCK(status.st_mode) || status.st_uid != geteuid())
        return false;
    unlink(path.c_str());
    return true;
}

// Connects within the deadline. A Unix socket whose listener's backlog is full refuses a non-blocking
// connect with EAGAIN rather than queueing it, so the attempt is repeated until the deadline.
bool connect_within_deadline(int fd, const SocketAddress& address)
{
    const auto deadline = std::chrono::steady_clock::now() + connect_deadline;
    while (connect(fd, address.get(), address.size()) != 0) {
        if (errno == EINPROGRESS) {
            // Where the system completes the connection later, wait for it and read its outcome.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd wait { fd, POLLOUT, 0 };
            int error = 0;
            socklen_t length = sizeof error;
            if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
                errno = ETIMEDOUT;
                return false;
            }
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                return false;
            errno = error;
            return error == 0;
        }
        if (errno != EAGAIN && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() + retry_interval >= deadline) {
            errno = ETIMEDOUT;
            return false;
        }
        std::this_thread::sleep_for(retry_interval);
    }
    return true;
}

} // namespace

std::string own_program_name()
{
    return program_file_name("/proc/self/exe");
}

NotifyOutcome notify_running_instance(const std::string& socket_path, std::string_view message,
                                      std::string_view program_name)
{
    const auto address = SocketAddress::of(socket_path);
    if (!address)
        return NotifyOutcome::Unreachable;
    // Connecting follows a link, which another user may have put at a path in a shared folder, to any
    // socket of this user (the session bus, say); only the path's own socket counts. Nobody else can
    // replace a socket of this user in the sticky shared folder, nor anything in the user's own one.
    struct stat status { };
    if (lstat(socket_path.c_str(), &status) != 0)
        return outcome_of_error(errno);
    if (!S_ISSOCK(status.st_mode) || status.st_uid != geteuid())
        return NotifyOutcome::Unreachable;
    UniqueFd socket_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket_fd)
        return outcome_of_error(errno);
    if (!connect_within_deadline(socket_fd.get(), *address))
        return outcome_of_error(errno);
    // The message itself is written as before, waiting for the running copy to read it.
    if (fcntl(socket_fd.get(), F_SETFL, fcntl(socket_fd.get(), F_GETFL) & ~O_NONBLOCK) != 0)
        return NotifyOutcome::Unreachable;
    // A listener of another user, or another program of this user's, is not this program's running copy:
    // it is told nothing.
    if (!peer_is_this_user(socket_fd.get()) || !peer_runs_program(socket_fd.get(), program_name))
        return NotifyOutcome::Unreachable;

    std::size_t sent = 0;
    while (sent < message.size()) {
        const std::size_t piece = std::min(io_buffer_bytes, message.size() - sent);
        const ssize_t written = send(socket_fd.get(), message.data() + sent, piece, MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return outcome_of_error(errno);
        }
        sent += static_cast<std::size_t>(written);
    }
    return NotifyOutcome::HandedOver;
}

namespace {

// Serialises the launches of this user from their first look at the sockets until one of them listens:
// without it, two launches that both saw nothing listening (or the same stale file) could each take a
// socket, or delete the other's new one. A lock on a file in the user's own folder: nobody else can
// take it, and it goes with the process that holds it, even when that process crashes.
class InstanceLock {
public:
    // Waits for the lock, which a launch holds only while it looks and binds; held() tells whether it
    // was had.
    explicit InstanceLock(const std::string& path)
    {
        UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd)
            return;
        while (flock(fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                return;
        }
        m_fd = std::move(fd);
    }

    bool held() const { return bool(m_fd); }

private:
    UniqueFd m_fd;
};

bool private_directory_of_this_user(const std::string& path)
{
    struct stat status { };
    return !path.empty() && path.front() == '/' && lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

std::optional<std::string> own_instance_directory(const std::optional<std::string>& runtime_dir,
                                                  const std::vector<std::string>& fallbacks)
{
    if (runtime_dir && private_directory_of_this_user(*runtime_dir))
        return runtime_dir;
    for (const std::string& fallback : fallbacks) {
        // Another user may have made the name first, or in its place a link; then it is not used, and
        // the check below sees that whatever the making says.
        g_mkdir_with_parents(fallback.c_str(), S_IRWXU);
        if (private_directory_of_this_user(fallback))
            return fallback;
    }
    return std::nullopt;
}

InstanceSocketClaim claim_instance_socket(const InstanceRendezvous& rendezvous, std::string_view message)
{
    std::vector<std::string> paths { rendezvous.shared_path };
    std::optional<InstanceLock> lock;
    if (rendezvous.own_directory) {
        const std::string& shared = rendezvous.shared_path;
        const std::string own_path = *rendezvous.own_directory + "/" + shared.substr(shared.rfind('/') + 1);
        lock.emplace(own_path + ".lock");
        paths.push_back(own_path);
    }

    // While the lock is held no other launch of this user takes either path, so a path found without a
    // copy of this user stays so until this launch binds it; only another user can take the shared one
    // meanwhile, and then binding it fails.
    std::vector<NotifyOutcome> outcomes;
    for (const std::string& path : paths) {
        const NotifyOutcome outcome = notify_running_instance(path, message, rendezvous.program_name);
        if (outcome == NotifyOutcome::HandedOver)
            return { InstanceSocketClaim::Outcome::HandedOver, nullptr };
        outcomes.push_back(outcome);
    }
    if (!lock || !lock->held())
        return { InstanceSocketClaim::Outcome::Unguarded, nullptr };
    for (std::size_t index = 0; index < paths.size(); ++index) {
        if (outcomes[index] != NotifyOutcome::NoRunningCopy || !take_over_path(paths[index]))
            continue;
        if (auto listener = bind_instance_socket(paths[index]))
            return { InstanceSocketClaim::Outcome::Claimed, std::move(listener) };
    }
    return { InstanceSocketClaim::Outcome::Unguarded, nullptr };
}

} // namespace kavetta::platform::desktop
