/*
 * Settles at launch whether this process runs or hands its command line to a copy already running.
 * probe gathers the paths from the environment, probe_at packs the working directory and arguments
 * into one message and tries to claim the socket with it, and the outcome becomes the guard's
 * role. Only the RunningCopy role comes with a listener, which listen puts to work and release
 * destroys.
 */
#include "app/single_instance.h"

#include "app/instance_message.h"
#include "platform/desktop/user_dirs.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace kavetta::app {

namespace {

std::string current_directory_bytes()
{
    std::error_code error;
    auto directory = std::filesystem::current_path(error);
    // The error_code overload does not throw for a missing directory: a launch from a deleted
    // folder goes on with an empty string.
    return error ? std::string() : directory.native();
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(Role role, std::unique_ptr<platform::desktop::InstanceListener> listener)
    : m_role(role)
    , m_listener(std::move(listener))
{
}

// A moved-from guard keeps its role, as an enum is merely copied, but its listener is null, so its
// destructor releases nothing.
SingleInstanceGuard::SingleInstanceGuard(SingleInstanceGuard&&) noexcept = default;
SingleInstanceGuard& SingleInstanceGuard::operator=(SingleInstanceGuard&&) noexcept = default;

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

SingleInstanceGuard SingleInstanceGuard::probe(std::string_view app_id, int argc, char** argv)
{
    // Stays empty when the variable is unset, which keeps that case apart from one set to an empty
    // string.
    std::optional<std::string> runtime_dir;
    if (const char* value = std::getenv("XDG_RUNTIME_DIR"))
        runtime_dir = value;
    // The folder in /tmp keeps the own socket's path short; when another user has taken its name, the
    // state folder under the home directory is the user's own all the same, for the lock at least (a
    // socket path there may be too long to bind).
    std::vector<std::string> fallbacks { instance_fallback_directory(app_id, geteuid()) };
    if (auto state_dir = platform::desktop::resolve_user_dirs(app_id).state_dir)
        fallbacks.push_back(*state_dir);
    const platform::desktop::InstanceRendezvous rendezvous {
        .shared_path = instance_socket_path(app_id),
        .own_directory = platform::desktop::own_instance_directory(runtime_dir, fallbacks),
        .program_name = platform::desktop::own_program_name(),
    };
    // The range leaves out argv's closing null pointer and keeps the program name: with argc 2,
    // the vector holds argv[0] and argv[1].
    return probe_at(rendezvous, current_directory_bytes(), std::vector<std::string>(argv, argv + argc));
}

SingleInstanceGuard SingleInstanceGuard::probe_at(const platform::desktop::InstanceRendezvous& rendezvous,
                                                  std::string_view cwd_bytes,
                                                  const std::vector<std::string>& argv_bytes)
{
    // The message is built before the outcome is known, because the claim itself delivers it when
    // another copy answers.
    auto claim = platform::desktop::claim_instance_socket(rendezvous, build_instance_message(cwd_bytes, argv_bytes));
    switch (claim.outcome) {
    case platform::desktop::InstanceSocketClaim::Outcome::HandedOver: return SingleInstanceGuard(Role::HandedOver);
    case platform::desktop::InstanceSocketClaim::Outcome::Claimed:
        return SingleInstanceGuard(Role::RunningCopy, std::move(claim.listener));
    case platform::desktop::InstanceSocketClaim::Outcome::Unguarded: break;
    }
    return SingleInstanceGuard(Role::Unguarded);
}

void SingleInstanceGuard::listen(SecondInstanceCallback callback)
{
    // Role and listener are both tested, since a released or moved-from guard may still say
    // RunningCopy. A second call while serving changes nothing, and the first callback stays.
    if (m_role != Role::RunningCopy || !m_listener || m_listener->serving())
        return;
    // A message that does not parse is dropped without a call to the callback.
    m_listener->serve(max_instance_message_bytes(), [callback = std::move(callback)](const std::string& message) {
        if (auto received = parse_instance_message(message))
            callback(std::move(received->args), std::move(received->cwd));
    });
}

void SingleInstanceGuard::release()
{
    // Resetting a null pointer does nothing, so the destructor may follow an explicit release.
    m_listener.reset();
}

} // namespace kavetta::app
