#pragma once

#include "platform/user_dirs.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kavetta::platform::desktop {

// Reads an environment variable; absent when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
// The current user's home directory from the user database; absent when there is none.
using UserDatabaseHome = std::function<std::optional<std::string>()>;

// The per-user locations of the application identified by app_id: HOME when it is set and not empty,
// else the user database; the XDG base directories when they are absolute, else their defaults under
// the home directory.
UserDirs resolve_user_dirs(std::string_view app_id, const EnvironmentLookup& environment,
                           const UserDatabaseHome& user_database_home);

// The same, from the process's real environment and user database.
UserDirs resolve_user_dirs(std::string_view app_id);

} // namespace kavetta::platform::desktop
