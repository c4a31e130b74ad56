#pragma once

#include "platform/desktop/instance_socket.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kavetta::app {

using SecondInstanceCallback = std::function<void(std::vector<std::string> args, std::string cwd)>;

// Keeps the application to one running copy per user: the instance message (app/instance_message.h) over the
// socket of platform/desktop/, at the specified path or, when another user holds it, in the user's runtime
// folder (else a folder of the user's own in /tmp, else the application's state folder under the home
// directory). Probe before the toolkit is initialised; a process
// that handed over must end at once with status 0. The running copy takes its socket during the probe,
// so that of any number of launches at the same moment exactly one runs:
//
//     auto guard = SingleInstanceGuard::probe(settings.app_id, argc, argv);
//     if (guard.handed_over())
//         return 0;
//     ...
//     guard.listen(callback); // once the main window exists; hand-overs wait until then
//
// The guard's destruction at shutdown stops the listener and removes the socket file.
class SingleInstanceGuard {
public:
    enum class Role {
        HandedOver,
        RunningCopy,
        Unguarded,
    };

    static SingleInstanceGuard probe(std::string_view app_id, int argc, char** argv);
    // The same with every input given, so that tests can use paths of their own.
    static SingleInstanceGuard probe_at(const platform::desktop::InstanceRendezvous& rendezvous,
                                        std::string_view cwd_bytes, const std::vector<std::string>& argv_bytes);

    SingleInstanceGuard(SingleInstanceGuard&&) noexcept;
    SingleInstanceGuard& operator=(SingleInstanceGuard&&) noexcept;
    ~SingleInstanceGuard();

    Role role() const { return m_role; }
    bool handed_over() const { return m_role == Role::HandedOver; }

    // Starts serving the launches that handed over since the probe and those still to come. Only the
    // running copy serves; otherwise the callback is dropped and the application goes on unguarded.
    void listen(SecondInstanceCallback callback);

    // Stops the listener and removes the socket file; done by the destructor too.
    void release();

private:
    SingleInstanceGuard(Role role, std::unique_ptr<platform::desktop::InstanceListener> listener = nullptr);

    Role m_role;
    std::unique_ptr<platform::desktop::InstanceListener> m_listener;
};

} // namespace kavetta::app
