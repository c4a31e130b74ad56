#pragma once

// The running copy's end of the instance guard: the socket it listens on, and the thread that reads the
// messages of the later launches.

#include "platform/desktop/instance_socket.h"

#include <memory>
#include <string>

namespace kavetta::platform::desktop {

// Binds the path and listens on it at once, so that a launch never finds the file of a copy that is
// about to listen and mistakes it for a stale one. Null when the path cannot be bound.
std::unique_ptr<InstanceListener> bind_instance_socket(const std::string& socket_path);

} // namespace kavetta::platform::desktop
