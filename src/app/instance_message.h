#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavetta::app {

// The rendezvous of the running copy: "/tmp/" + the identifier with "." and "-" turned into "_" +
// "_si.sock". Another build of the program speaks to the same path, so it must not change.
std::string instance_socket_path(std::string_view app_id);

// The user's own folder for the guard's lock and, when the path above is another user's, its socket, used
// where the user has no runtime folder: "/tmp/" + the identifier mapped as above + "-" + the user id.
std::string instance_fallback_directory(std::string_view app_id, unsigned long uid);

// What a second launch sends the running copy: its arguments (the program path first) and its working
// directory.
struct InstanceMessage {
    std::vector<std::string> args;
    std::string cwd;
    bool operator==(const InstanceMessage&) const = default;
};

// The message's bytes: the working directory, two zero bytes, then the arguments joined by single zero
// bytes. Each piece is converted from the system's bytes to UTF-8, with U+FFFD for every invalid sequence.
std::string build_instance_message(std::string_view cwd_bytes, const std::vector<std::string>& argv_bytes);

// Reads a message received by the running copy; absent when it is not valid UTF-8. A message without
// the two-zero-byte separator still counts, with an empty directory and a single empty argument.
std::optional<InstanceMessage> parse_instance_message(std::string_view message);

// The largest message the running copy reads: the biggest command line the system lets a launch have,
// with its working directory, each byte of which may have become a three-byte U+FFFD.
std::size_t max_instance_message_bytes();

} // namespace kavetta::app
