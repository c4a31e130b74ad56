#include "policy/site_choice.h"

#include <fcntl.h>
#include <glib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kavetta {

namespace {

constexpr std::string_view moved_marker_name = "at-kavetta-com";

// A file-status query that follows symbolic links; a file and a directory both count.
bool exists(const std::optional<std::string>& path)
{
    struct stat status { };
    return path && ::stat(path->c_str(), &status) == 0;
}

std::optional<std::string> in_dir(const std::optional<std::string>& dir, std::string_view name)
{
    if (!dir)
        return std::nullopt;
    return *dir + "/" + std::string(name);
}

} // namespace

std::optional<std::string> moved_marker_path(const App& app)
{
    return in_dir(app.dirs.config_dir, moved_marker_name);
}

void record_move(const App& app)
{
    auto marker = moved_marker_path(app);
    if (!marker || exists(marker))
        return;
    g_autofree char* parent = g_path_get_dirname(marker->c_str());
    g_mkdir_with_parents(parent, 0777);
    int fd = ::open(marker->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0)
        ::close(fd);
}

const Url& choose_site(const App& app, const Url& primary, const Url& alternate)
{
    bool used_before = exists(in_dir(app.dirs.config_dir, window_state_file_name)) || exists(app.dirs.website_data_dir);
    const Url& chosen = exists(moved_marker_path(app)) || !used_before ? primary : alternate;
    if (chosen.href() == primary.href())
        record_move(app);
    return chosen;
}

} // namespace kavetta
