#pragma once

// What the instance guard's two ends share of a Unix socket: an owned descriptor, the address of a path,
// and who is at the other end.

#include <sys/un.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace kavetta::platform::desktop {

// The socket address must fit a 104-byte path field with its terminating zero, the smallest among the
// systems the program runs on, so that every build agrees on which paths can be used.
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

// Whether the path fits a socket address.
bool usable_socket_path(const std::string& path);
// The address of a path that usable_socket_path accepts.
sockaddr_un socket_address(const std::string& path);

// Whether the process at the other end of a connected Unix socket runs as this process's user. The
// rendezvous lies in a world-writable directory, so either end may be somebody else.
bool peer_is_this_user(int fd);

// Whether the process at the other end of a connected Unix socket is a copy of this program: its
// executable has this program's file name. The running copy of another build, or of the same build
// replaced by an update, counts; a socket of this user that something else listens on does not.
bool peer_runs_program(int fd, std::string_view program_name);

} // namespace kavetta::platform::desktop
