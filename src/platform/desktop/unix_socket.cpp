#include "platform/desktop/unix_socket.h"

#include <sys/socket.h>

#include <climits>
#include <cstring>
#include <vector>

namespace kavetta::platform::desktop {

std::string program_file_name(const std::string& exe_link)
{
    std::vector<char> target(PATH_MAX);
    const ssize_t length = readlink(exe_link.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return {};
    std::string path(target.data(), static_cast<std::size_t>(length));
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted))
        path.erase(path.size() - deleted.size());
    return path.substr(path.rfind('/') + 1);
}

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

bool peer_is_this_user(int fd)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return false;
    return credentials.uid == geteuid();
}

bool peer_runs_program(int fd, std::string_view program_name)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (program_name.empty() || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials || credentials.pid <= 0)
        return false;
    return program_file_name("/proc/" + std::to_string(credentials.pid) + "/exe") == program_name;
}

} // namespace kavetta::platform::desktop
