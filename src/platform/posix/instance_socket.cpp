#include "app/single_instance.h"

#include "base/utf8.h"

#include <glib.h>

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace kavetta {

namespace {

// The socket address must fit a 104-byte path field with its terminating zero, the smallest among the
// systems the program runs on, so that every build agrees on which paths can be used.
constexpr std::size_t max_socket_path_bytes = 103;
constexpr std::size_t io_buffer_bytes = 8192;
// A peer that never closes its end is dropped so that it cannot hold up the hand-overs queued behind it.
constexpr auto handover_read_deadline = std::chrono::seconds(2);
// How long a launch waits for a listener to take its connection, and for its turn to take the path.
constexpr auto connect_deadline = std::chrono::seconds(1);
constexpr auto retry_interval = std::chrono::milliseconds(5);

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) { }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) { }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    ~UniqueFd() { reset(); }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

bool usable_socket_path(const std::string& path)
{
    return path.size() <= max_socket_path_bytes && path.find('\0') == std::string::npos;
}

sockaddr_un socket_address(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

// Whether the process at the other end of a connected Unix socket runs as this process's user. The
// rendezvous lies in a world-writable directory, so either end may be somebody else.
bool peer_is_this_user(int fd)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return false;
    return credentials.uid == geteuid();
}

NotifyOutcome outcome_of_error(int error)
{
    return error == ENOENT || error == ECONNREFUSED ? NotifyOutcome::NoRunningCopy : NotifyOutcome::Unreachable;
}

// Clears the way for this process's own socket: nothing at the path, or a socket of this user left by a
// copy that did not shut down normally. Anything else there belongs to someone else and stays.
bool take_over_path(const std::string& path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return errno == ENOENT;
    if (!S_ISSOCK(status.st_mode) || status.st_uid != geteuid())
        return false;
    unlink(path.c_str());
    return true;
}

std::string current_directory_bytes()
{
    std::error_code error;
    auto directory = std::filesystem::current_path(error);
    return error ? std::string() : directory.native();
}

// Connects within the deadline. A Unix socket whose listener's backlog is full refuses a non-blocking
// connect with EAGAIN rather than queueing it, so the attempt is repeated until the deadline.
bool connect_within_deadline(int fd, const sockaddr_un& address)
{
    const auto deadline = std::chrono::steady_clock::now() + connect_deadline;
    while (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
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

std::string instance_socket_path(std::string_view app_id)
{
    std::string name(app_id);
    std::replace_if(name.begin(), name.end(), [](char c) { return c == '.' || c == '-'; }, '_');
    return "/tmp/" + name + "_si.sock";
}

std::string build_handover_message(std::string_view cwd_bytes, const std::vector<std::string>& argv_bytes)
{
    std::string message = make_valid_utf8(cwd_bytes);
    message.append(2, '\0');
    for (std::size_t index = 0; index < argv_bytes.size(); ++index) {
        if (index > 0)
            message.push_back('\0');
        message += make_valid_utf8(argv_bytes[index]);
    }
    return message;
}

std::optional<Handover> parse_handover_message(std::string_view message)
{
    // A zero byte is valid UTF-8 but is never part of a longer sequence, so validating each run of bytes
    // between zero bytes validates the whole message (GLib's validator refuses zero bytes themselves).
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t end = message.find('\0', start);
        std::string_view piece = message.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty() && !g_utf8_validate(piece.data(), static_cast<gssize>(piece.size()), nullptr))
            return std::nullopt;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }

    Handover handover;
    std::string_view arguments;
    if (auto separator = message.find(std::string_view("\0\0", 2)); separator != std::string_view::npos) {
        handover.cwd = std::string(message.substr(0, separator));
        arguments = message.substr(separator + 2);
    }
    std::size_t begin = 0;
    while (true) {
        std::size_t end = arguments.find('\0', begin);
        if (end == std::string_view::npos) {
            handover.args.emplace_back(arguments.substr(begin));
            break;
        }
        handover.args.emplace_back(arguments.substr(begin, end - begin));
        begin = end + 1;
    }
    return handover;
}

std::size_t max_handover_message_bytes()
{
    const long argument_limit = sysconf(_SC_ARG_MAX);
    // POSIX guarantees at least 4096 bytes; a system that reports no limit gets the common 2 MiB.
    const std::size_t arguments = argument_limit > 0 ? static_cast<std::size_t>(argument_limit) : std::size_t { 2 } << 20;
    return 3 * (arguments + PATH_MAX) + 2;
}

NotifyOutcome notify_running_instance(const std::string& socket_path, std::string_view message)
{
    if (!usable_socket_path(socket_path))
        return NotifyOutcome::Unreachable;
    UniqueFd socket_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket_fd)
        return outcome_of_error(errno);
    const sockaddr_un address = socket_address(socket_path);
    if (!connect_within_deadline(socket_fd.get(), address))
        return outcome_of_error(errno);
    // The message itself is written as before, waiting for the running copy to read it.
    if (fcntl(socket_fd.get(), F_SETFL, fcntl(socket_fd.get(), F_GETFL) & ~O_NONBLOCK) != 0)
        return NotifyOutcome::Unreachable;
    // A listener of another user is not this program's running copy: it is told nothing.
    if (!peer_is_this_user(socket_fd.get()))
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

class InstanceListener {
public:
    InstanceListener(std::string socket_path, UniqueFd listening, UniqueFd wake)
        : m_socket_path(std::move(socket_path))
        , m_listening(std::move(listening))
        , m_wake(std::move(wake))
    {
    }

    ~InstanceListener()
    {
        if (m_thread.joinable()) {
            const std::uint64_t one = 1;
            // The thread wakes from any wait on the event; only a callback still running delays the join.
            [[maybe_unused]] auto written = write(m_wake.get(), &one, sizeof one);
            m_thread.join();
        }
        // Still this process's own file: nobody else removes the file of a socket that listens.
        unlink(m_socket_path.c_str());
    }

    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    void serve(SecondInstanceCallback callback)
    {
        m_callback = std::move(callback);
        m_thread = std::thread([this] { run(); });
    }

    bool serving() const { return m_thread.joinable(); }

private:
    enum class Read { Complete, Dropped, Stopping };

    void run()
    {
        while (true) {
            pollfd waits[2] = { { m_listening.get(), POLLIN, 0 }, { m_wake.get(), POLLIN, 0 } };
            if (poll(waits, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (waits[1].revents != 0 || (waits[0].revents & (POLLERR | POLLNVAL)) != 0)
                return;
            if ((waits[0].revents & POLLIN) == 0)
                continue;

            UniqueFd connection(accept4(m_listening.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!connection)
                continue;
            // Another user's connection is closed unread.
            if (!peer_is_this_user(connection.get()))
                continue;
            std::string message;
            const Read outcome = read_to_end(connection.get(), message);
            if (outcome == Read::Stopping)
                return;
            connection.reset();
            if (outcome != Read::Complete)
                continue;
            if (auto handover = parse_handover_message(message))
                m_callback(std::move(handover->args), std::move(handover->cwd));
        }
    }

    Read read_to_end(int connection, std::string& message)
    {
        const auto deadline = std::chrono::steady_clock::now() + handover_read_deadline;
        const std::size_t limit = max_handover_message_bytes();
        char buffer[io_buffer_bytes];
        while (true) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return Read::Dropped;
            pollfd waits[2] = { { connection, POLLIN, 0 }, { m_wake.get(), POLLIN, 0 } };
            const int ready = poll(waits, 2, static_cast<int>(left.count()));
            if (ready < 0 && errno != EINTR)
                return Read::Dropped;
            if (ready <= 0)
                continue;
            if (waits[1].revents != 0)
                return Read::Stopping;
            const ssize_t count = read(connection, buffer, sizeof buffer);
            if (count == 0)
                return Read::Complete;
            if (count < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    continue;
                return Read::Dropped;
            }
            message.append(buffer, static_cast<std::size_t>(count));
            if (message.size() > limit)
                return Read::Dropped;
        }
    }

    std::string m_socket_path;
    UniqueFd m_listening;
    UniqueFd m_wake;
    SecondInstanceCallback m_callback;
    std::thread m_thread;
};

namespace {

// Binds the path and listens on it at once, so that a launch never finds the file of a copy that is
// about to listen and mistakes it for a stale one. Null when the path cannot be bound.
std::unique_ptr<InstanceListener> bind_instance_socket(const std::string& socket_path)
{
    UniqueFd listening(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listening)
        return nullptr;
    const sockaddr_un address = socket_address(socket_path);
    if (bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return nullptr;
    UniqueFd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (listen(listening.get(), SOMAXCONN) != 0 || !wake) {
        // The file is this process's own, just made by bind.
        unlink(socket_path.c_str());
        return nullptr;
    }
    return std::make_unique<InstanceListener>(socket_path, std::move(listening), std::move(wake));
}

// Serialises the launches that found no listener, while one of them clears a stale file and binds:
// without it, two launches that both saw the same stale file could each delete the other's new socket.
// The lock is a socket in Linux's abstract namespace under the socket path's own name: it is no file,
// and it goes with the process that holds it, even when that process crashes.
class TakeOverLock {
public:
    // Waits about a second for the lock; held() tells whether it was had.
    explicit TakeOverLock(const std::string& socket_path)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // A leading zero byte names an abstract address; the path fits, being at most 103 bytes.
        std::memcpy(address.sun_path + 1, socket_path.data(), socket_path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + socket_path.size());
        const auto deadline = std::chrono::steady_clock::now() + connect_deadline;
        while (true) {
            UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            if (!fd)
                return;
            if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0) {
                m_fd = std::move(fd);
                return;
            }
            // Held by another launch, which keeps it for a moment only. Anyone else who keeps it (another
            // user can) leaves this launch unguarded after the wait.
            if (errno != EADDRINUSE || std::chrono::steady_clock::now() + retry_interval >= deadline)
                return;
            std::this_thread::sleep_for(retry_interval);
        }
    }

    bool held() const { return bool(m_fd); }

private:
    UniqueFd m_fd;
};

} // namespace

SingleInstanceGuard::SingleInstanceGuard(Role role, std::unique_ptr<InstanceListener> listener)
    : m_role(role)
    , m_listener(std::move(listener))
{
}

SingleInstanceGuard::SingleInstanceGuard(SingleInstanceGuard&&) noexcept = default;
SingleInstanceGuard& SingleInstanceGuard::operator=(SingleInstanceGuard&&) noexcept = default;

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

SingleInstanceGuard SingleInstanceGuard::probe(std::string_view app_id, int argc, char** argv)
{
    return probe_at(instance_socket_path(app_id), current_directory_bytes(), std::vector<std::string>(argv, argv + argc));
}

SingleInstanceGuard SingleInstanceGuard::probe_at(std::string socket_path, std::string_view cwd_bytes,
                                                  const std::vector<std::string>& argv_bytes)
{
    const std::string message = build_handover_message(cwd_bytes, argv_bytes);
    // A running copy is usually there: handing over needs no lock.
    switch (notify_running_instance(socket_path, message)) {
    case NotifyOutcome::HandedOver:
        return SingleInstanceGuard(Role::HandedOver);
    case NotifyOutcome::Unreachable:
        return SingleInstanceGuard(Role::Unguarded);
    case NotifyOutcome::NoRunningCopy:
        break;
    }

    TakeOverLock lock(socket_path);
    if (!lock.held())
        return SingleInstanceGuard(Role::Unguarded);
    // Another launch may have taken the path since the first look; it listens by now.
    switch (notify_running_instance(socket_path, message)) {
    case NotifyOutcome::HandedOver:
        return SingleInstanceGuard(Role::HandedOver);
    case NotifyOutcome::Unreachable:
        return SingleInstanceGuard(Role::Unguarded);
    case NotifyOutcome::NoRunningCopy:
        break;
    }
    if (!take_over_path(socket_path))
        return SingleInstanceGuard(Role::Unguarded);
    auto listener = bind_instance_socket(socket_path);
    if (!listener)
        return SingleInstanceGuard(Role::Unguarded);
    return SingleInstanceGuard(Role::RunningCopy, std::move(listener));
}

void SingleInstanceGuard::listen(SecondInstanceCallback callback)
{
    if (m_role != Role::RunningCopy || !m_listener || m_listener->serving())
        return;
    m_listener->serve(std::move(callback));
}

void SingleInstanceGuard::release()
{
    m_listener.reset();
}

} // namespace kavetta
