/*
 * Binds a Unix socket, then reads the connections to it on a background thread and passes each
 * complete message to a callback. The socket listens from the bind on, so early connections queue
 * until serve() starts the thread. run() takes one connection at a time and read_to_end() collects
 * its bytes. Both wait on an event descriptor too, which the destructor signals before it joins
 * the thread and deletes the socket file.
 */
#include "platform/desktop/instance_listener.h"

#include "platform/desktop/unix_socket.h"

#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <thread>
#include <utility>

namespace kavetta::platform::desktop {

namespace {

// A peer that never closes its end is dropped so that it cannot hold up the messages queued behind it.
constexpr auto message_read_deadline = std::chrono::seconds(2);

class SocketListener final : public InstanceListener {
public:
    SocketListener(std::string socket_path, UniqueFd listening, UniqueFd wake)
        : m_socket_path(std::move(socket_path))
        , m_listening(std::move(listening))
        , m_wake(std::move(wake))
    {
    }

    ~SocketListener() override
    {
        if (m_thread.joinable()) {
            // An eventfd takes eight-byte writes. Nothing reads the event back, so it stays
            // readable and whichever poll comes next sees it.
            const std::uint64_t one = 1;
            // The thread wakes from any wait on the event; only a callback still running delays the join.
            [[maybe_unused]] auto written = write(m_wake.get(), &one, sizeof one);
            m_thread.join();
        }
        // Still this process's own file: nobody else removes the file of a socket that listens.
        unlink(m_socket_path.c_str());
    }

    SocketListener(const SocketListener&) = delete;
    SocketListener& operator=(const SocketListener&) = delete;

    void serve(std::size_t max_message_bytes, MessageReceiver receive) override
    {
        // Both members are set before the thread starts, so it reads them without a lock. Call
        // this once: assigning to a std::thread that is still joinable ends the program.
        m_max_message_bytes = max_message_bytes;
        m_receive = std::move(receive);
        m_thread = std::thread([this] { run(); });
    }

    bool serving() const override { return m_thread.joinable(); }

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
            // The event is checked before the listening socket, so stopping wins over connections
            // still in the backlog.
            if (waits[1].revents != 0 || (waits[0].revents & (POLLERR | POLLNVAL)) != 0)
                return;
            if ((waits[0].revents & POLLIN) == 0)
                continue;

            // The accepted socket does not inherit the listening one's non-blocking mode on Linux,
            // so the flag is given again.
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
            if (outcome == Read::Complete)
                m_receive(std::move(message));
        }
    }

    Read read_to_end(int connection, std::string& message)
    {
        // One deadline covers the whole message, so a peer that sends a byte now and then cannot
        // extend it.
        const auto deadline = std::chrono::steady_clock::now() + message_read_deadline;
        char buffer[io_buffer_bytes];
        while (true) {
            // Rounded up: 0.4 ms left becomes 1 ms, where rounding down to 0 would make poll
            // return at once and the loop spin.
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
            // The sender's closing marks the end of the message, which carries no length. A peer
            // that closes without writing yields an empty message, and that is Complete too.
            if (count == 0)
                return Read::Complete;
            if (count < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    continue;
                return Read::Dropped;
            }
            message.append(buffer, static_cast<std::size_t>(count));
            // A message of exactly the limit passes and one byte more drops it, so the excess held
            // is at most one buffer.
            if (message.size() > m_max_message_bytes)
                return Read::Dropped;
        }
    }

    std::string m_socket_path;
    UniqueFd m_listening;
    UniqueFd m_wake;
    std::size_t m_max_message_bytes = 0;
    MessageReceiver m_receive;
    std::thread m_thread;
};

} // namespace

std::unique_ptr<InstanceListener> bind_instance_socket(const std::string& socket_path)
{
    const auto address = SocketAddress::of(socket_path);
    UniqueFd listening(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!address || !listening || bind(listening.get(), address->get(), address->size()) != 0)
        return nullptr;
    UniqueFd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    // Bind has already created the file by now, so a failure of either step must remove it.
    if (listen(listening.get(), SOMAXCONN) != 0 || !wake) {
        // The file is this process's own, just made by bind.
        unlink(socket_path.c_str());
        return nullptr;
    }
    return std::make_unique<SocketListener>(socket_path, std::move(listening), std::move(wake));
}

} // namespace kavetta::platform::desktop
