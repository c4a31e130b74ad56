#pragma once

// What the instance guard's two ends share of a Unix socket: an owned descriptor, the address of a path,
// and who is at the other end.

#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace kavetta::platform::desktop {

// The socket address must fit a 104-byte path field with its terminating zero, the smallest among the
// systems the program runs on, so that every build agrees on which addresses can be used.
inline constexpr std::size_t max_socket_path_bytes = 103;
inline constexpr std::size_t io_buffer_bytes = 8192;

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

// The file name of the executable a process's link in /proc names; the kernel marks a file replaced since
// the process started with " (deleted)".
std::string program_file_name(const std::string& exe_link);

// The address a socket's path is bound and connected at. A path longer than the address field (a
// folder deep in a long home folder) is reached through a descriptor of its folder: the kernel resolves
// /proc/self/fd/N/name in the folder the descriptor holds, so only the file name has to fit. The
// descriptor is kept while the address is in use.
class SocketAddress {
public:
    // None when the path cannot be had at any address: it holds a zero byte, its file name alone is too
    // long, or its folder cannot be opened.
    static std::optional<SocketAddress> of(const std::string& path);

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t size() const { return sizeof m_address; }

private:
    SocketAddress(const std::string& path, UniqueFd folder);

    UniqueFd m_folder;
    sockaddr_un m_address {};
};

// Whether the process at the other end of a connected Unix socket runs as this process's user. The
// rendezvous lies in a world-writable directory, so either end may be somebody else.
bool peer_is_this_user(int fd);

// Whether the process at the other end of a connected Unix socket is a copy of this program: its
// executable has this program's file name. The running copy of another build, or of the same build
// replaced by an update, counts; a socket of this user that something else listens on does not.
bool peer_runs_program(int fd, std::string_view program_name);

} // namespace kavetta::platform::desktop
