#include "app/instance_message.h"

#include "base/utf8.h"

#include <glib.h>

#include <algorithm>
#include <climits>
#include <string>
#include <unistd.h>

namespace kavetta::app {

namespace {

std::string mapped_identifier(std::string_view app_id)
{
    std::string name(app_id);
    // Identifiers that differ only in "." and "-" come out the same: "a.b" and "a-b" both give
    // "a_b".
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '.' || c == '-'; }, '_');
    return name;
}

} // namespace

std::string instance_socket_path(std::string_view app_id)
{
    return "/tmp/" + mapped_identifier(app_id) + "_si.sock";
}

std::string instance_fallback_directory(std::string_view app_id, unsigned long uid)
{
    // The mapping runs before the "-" is added, so "a-b" and user 1000 give "/tmp/a_b-1000".
    return "/tmp/" + mapped_identifier(app_id) + "-" + std::to_string(uid);
}

std::string build_instance_message(std::string_view cwd_bytes, const std::vector<std::string>& argv_bytes)
{
    std::string message = base::make_valid_utf8(cwd_bytes);
    message.append(2, '\0');
    for (std::size_t index = 0; index < argv_bytes.size(); ++index) {
        if (index > 0)
            message.push_back('\0');
        message += base::make_valid_utf8(argv_bytes[index]);
    }
    return message;
}

std::optional<InstanceMessage> parse_instance_message(std::string_view message)
{
    // A zero byte is valid UTF-8 but is never part of a longer sequence, so validating each run of bytes
    // between zero bytes validates the whole message (GLib's validator refuses zero bytes themselves).
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t end = message.find('\0', start);
        std::string_view piece = message.substr(start,
                                                end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty() && !g_utf8_validate(piece.data(), static_cast<gssize>(piece.size()), nullptr))
            return std::nullopt;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }

    InstanceMessage parsed;
    std::string_view arguments;
    // Only the first pair of zero bytes separates, since a path holds none; a later pair marks an
    // empty argument. The length 2 is given because a plain literal would end at its first zero
    // byte.
    if (auto separator = message.find(std::string_view("\0\0", 2)); separator != std::string_view::npos) {
        parsed.cwd = std::string(message.substr(0, separator));
        arguments = message.substr(separator + 2);
    }
    std::size_t begin = 0;
    while (true) {
        std::size_t end = arguments.find('\0', begin);
        if (end == std::string_view::npos) {
            // The last piece is added even when empty, so there is at least one argument.
            parsed.args.emplace_back(arguments.substr(begin));
            break;
        }
        parsed.args.emplace_back(arguments.substr(begin, end - begin));
        begin = end + 1;
    }
    return parsed;
}

std::size_t max_instance_message_bytes()
{
    const long argument_limit = sysconf(_SC_ARG_MAX);
    // POSIX guarantees at least 4096 bytes; a system that reports no limit gets the common 2 MiB.
    const std::size_t arguments = argument_limit > 0 ? static_cast<std::size_t>(argument_limit)
                                                     : std::size_t { 2 } << 20;
    // With a 2 MiB limit and a PATH_MAX of 4096 this is 3 * (2097152 + 4096) + 2 = 6303746 bytes,
    // the 2 being the separator.
    return 3 * (arguments + PATH_MAX) + 2;
}

} // namespace kavetta::app
