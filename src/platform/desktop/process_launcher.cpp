#include "platform/desktop/process_launcher.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kavetta::platform::desktop {

namespace {

// The names set_own_environment_variable set; read by every launch.
std::vector<std::string>& own_variables()
{
    static std::vector<std::string> names;
    return names;
}

// This process's environment without the variables it set for itself.
std::vector<char*> environment_for_launched_programs()
{
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        bool own = std::ranges::any_of(own_variables(), [text](const std::string& name) {
            return text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=';
        });
        if (!own)
            environment.push_back(*entry);
    }
    environment.push_back(nullptr);
    return environment;
}

std::string command_line(const std::vector<std::string>& argv)
{
    std::string line;
    for (const auto& argument : argv) {
        if (!line.empty())
            line += ' ';
        line += argument;
    }
    return line;
}

// posix_spawn's file actions, released on every path out.
class FileActions {
public:
    FileActions() { m_ready = posix_spawn_file_actions_init(&m_actions) == 0; }
    ~FileActions()
    {
        if (m_ready)
            posix_spawn_file_actions_destroy(&m_actions);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    // Standard input, output and error on the null device, and every other descriptor closed, so the
    // program neither reads from nor writes to anything of this process.
    int prepare()
    {
        if (!m_ready)
            return ENOMEM;
        const int flags[] = { O_RDONLY, O_WRONLY, O_WRONLY };
        for (int fd = 0; fd < 3; ++fd) {
            if (int error = posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null", flags[fd], 0))
                return error;
        }
        return posix_spawn_file_actions_addclosefrom_np(&m_actions, 3);
    }
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions {};
    bool m_ready = false;
};

// A started program's command line, for its outcome's text, and whom to tell how it ended.
struct Watch {
    std::string command_line;
    Launcher::Ended ended;
};

base::Result<void> outcome_of(const std::string& command_line, int status)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    if (WIFSIGNALED(status))
        return base::Error { "Launcher " + command_line + " failed with signal " + std::to_string(WTERMSIG(status)) };
    return base::Error { "Launcher " + command_line + " failed with " + std::to_string(WEXITSTATUS(status)) };
}

} // namespace

void ProcessLauncher::start(const std::vector<std::string>& argv, Ended ended)
{
    if (argv.empty()) {
        ended(base::Error { "Launcher has no program to start" });
        return;
    }

    std::vector<char*> arguments;
    for (const auto& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    FileActions actions;
    if (int error = actions.prepare()) {
        ended(base::Error { "Launcher " + command_line(argv) + " could not start: " + std::strerror(error) });
        return;
    }

    pid_t child = 0;
    // posix_spawn, not posix_spawnp: the program is named by its absolute path and never looked up.
    std::vector<char*> environment = environment_for_launched_programs();
    if (int error = posix_spawn(&child, arguments[0], actions.get(), nullptr, arguments.data(), environment.data())) {
        ended(base::Error { "Launcher " + command_line(argv) + " could not start: " + std::strerror(error) });
        return;
    }

    // The main loop reaps the program when it exits, so the windows go on answering while a launcher
    // takes its time (gio open may wait for the program it starts).
    auto watch = std::make_unique<Watch>(Watch { command_line(argv), std::move(ended) });
    g_child_watch_add_full(
        G_PRIORITY_DEFAULT, child,
        [](GPid pid, gint status, gpointer data) {
            g_spawn_close_pid(pid);
            const auto& watch = *static_cast<Watch*>(data);
            watch.ended(outcome_of(watch.command_line, status));
        },
        watch.release(), [](gpointer data) { delete static_cast<Watch*>(data); });
}

} // namespace kavetta::platform::desktop

// Declared with the launcher's interface in platform/launcher.h, and defined here beside the launches that
// leave these variables out of the launched programs' environment.
void kavetta::platform::set_own_environment_variable(const std::string& name, const std::string& value)
{
    if (::getenv(name.c_str()))
        return;
    if (::setenv(name.c_str(), value.c_str(), 0) == 0)
        desktop::own_variables().push_back(name);
}
