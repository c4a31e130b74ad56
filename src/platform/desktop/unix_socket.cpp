/*
 * Builds socket addresses from file paths and identifies the process at the other end of a
 * connection. A path too long for an address is reached through an open descriptor of its folder.
 * Peer checks start from the credentials the kernel holds, and the program check goes on to the
 * name of the peer's executable.
 */
#include "platform/desktop/unix_socket.h"

#include <sys/socket.h>

#include <climits>
#include <cstring>
#include <fcntl.h>
#include <vector>

namespace kavetta::platform::desktop {

std::string program_file_name(const std::string& exe_link)
{
    std::vector<char> target(PATH_MAX);
    const ssize_t length = readlink(exe_link.c_str(), target.data(), target.size());
    // readlink cuts a long target without an error, so a completely filled buffer counts as a
    // failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return {};
    std::string path(target.data(), static_cast<std::size_t>(length));
    // Linux adds this suffix once the running executable's file is removed, so "/opt/tool
    // (deleted)" still gives "tool".
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted))
        path.erase(path.size() - deleted.size());
    return path.substr(path.rfind('/') + 1);
}

std::optional<SocketAddress> SocketAddress::of(const std::string& path)
{
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    if (path.size() <= max_socket_path_bytes)
        return SocketAddress(path, UniqueFd());
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    UniqueFd folder(open(slash == 0 ? "/" : path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return std::nullopt;
    // With descriptor 7, a long path ending in "/app.sock" becomes "/proc/self/fd/7/app.sock".
    // That works only while the descriptor is open, so the address keeps it.
    std::string short_path = "/proc/self/fd/" + std::to_string(folder.get()) + path.substr(slash);
    if (short_path.size() > max_socket_path_bytes)
        return std::nullopt;
    return SocketAddress(short_path, std::move(folder));
}

SocketAddress::SocketAddress(const std::string& path, UniqueFd folder) : m_folder(std::move(folder))
{
    m_address.sun_family = AF_UNIX;
    std::memcpy(m_address.sun_path, path.data(), path.size());
}

namespace {

// The kernel's record of the process at the other end of a connected socket, as it was when it connected.
std::optional<ucred> peer_credentials(int fd)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    return credentials;
}

} // namespace

bool peer_is_this_user(int fd)
{
    auto credentials = peer_credentials(fd);
    return credentials && credentials->uid == geteuid();
}

bool peer_runs_program(int fd, std::string_view program_name)
{
    // An empty name matches no peer; otherwise it would equal the empty result for an executable
    // that cannot be read.
    auto credentials = program_name.empty() ? std::nullopt : peer_credentials(fd);
    if (!credentials || credentials->pid <= 0)
        return false;
    return program_file_name("/proc/" + std::to_string(credentials->pid) + "/exe") == program_name;
}

} // namespace kavetta::platform::desktop
