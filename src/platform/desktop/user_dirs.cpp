/*
 * Works out a user's config, data, cache and state directories for one application. The first
 * overload holds the rules and reads the system only through the two functions it is given; the
 * second supplies getenv and the user database. The home directory is settled first, because the
 * default of each base directory is built on it.
 */
#include "platform/desktop/user_dirs.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kavetta::platform::desktop {

// A base ending in a slash gets no second one: "/" and ".cache" give "/.cache".
static std::string join(const std::string& base, std::string_view name)
{
    if (!base.empty() && base.back() == '/')
        return base + std::string(name);
    return base + "/" + std::string(name);
}

UserDirs resolve_user_dirs(std::string_view app_id, const EnvironmentLookup& environment,
                           const UserDatabaseHome& user_database_home)
{
    UserDirs dirs;
    if (auto home = environment("HOME"); home && !home->empty())
        dirs.home = *home;
    else
        dirs.home = user_database_home();

    // A relative XDG directory is invalid by the base-directory rules and is ignored.
    auto base_dir = [&](const char* variable, std::string_view fallback) -> std::optional<std::string> {
        if (auto value = environment(variable); value && !value->empty() && value->front() == '/')
            return *value;
        // Without a home, only the directories whose own variable holds an absolute path are set;
        // the others stay absent.
        if (!dirs.home)
            return std::nullopt;
        return join(*dirs.home, fallback);
    };
    auto in = [&](std::optional<std::string> base) -> std::optional<std::string> {
        if (!base)
            return std::nullopt;
        return join(*base, app_id);
    };
    dirs.config_dir = in(base_dir("XDG_CONFIG_HOME", ".config"));
    dirs.website_data_dir = in(base_dir("XDG_DATA_HOME", ".local/share"));
    dirs.cache_dir = in(base_dir("XDG_CACHE_HOME", ".cache"));
    dirs.state_dir = in(base_dir("XDG_STATE_HOME", ".local/state"));
    return dirs;
}

UserDirs resolve_user_dirs(std::string_view app_id)
{
    return resolve_user_dirs(
        app_id,
        [](const char* name) -> std::optional<std::string> {
            if (const char* value = std::getenv(name))
                return std::string(value);
            return std::nullopt;
        },
        []() -> std::optional<std::string> {
            long size = sysconf(_SC_GETPW_R_SIZE_MAX);
            // sysconf gives -1 when the system states no limit, hence the fixed size.
            std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
            passwd entry {};
            passwd* found = nullptr;
            // A user without an entry is reported as success with a null `found`. The strings of
            // `entry` lie in `buffer`, so the home is copied out before returning.
            if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir
                || !*found->pw_dir)
                return std::nullopt;
            return std::string(found->pw_dir);
        });
}

} // namespace kavetta::platform::desktop
