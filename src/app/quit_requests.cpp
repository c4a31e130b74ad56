#include "app/quit_requests.h"

#include <glib-unix.h>

#include <csignal>
#include <iterator>
#include <pthread.h>

namespace kavetta::app {

namespace {

constexpr int quit_signals[] = { SIGTERM, SIGINT, SIGHUP };

sigset_t quit_signal_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : quit_signals)
        sigaddset(&set, signal);
    return set;
}

} // namespace

SystemQuitRequests::SystemQuitRequests()
{
    const sigset_t set = quit_signal_set();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SystemQuitRequests::~SystemQuitRequests()
{
    for (unsigned source : m_sources)
        if (source != 0)
            g_source_remove(source);
}

void SystemQuitRequests::deliver_to(std::function<void()> on_quit)
{
    m_on_quit = std::move(on_quit);
    for (std::size_t index = 0; index < std::size(quit_signals); ++index) {
        // At the display events' own priority, not above it. GDK's Wayland event source claims the
        // display's reading side when it is prepared and gives it back when it is checked; GLib checks no
        // source of lower priority than one already found ready, so a quit from a higher-priority source
        // ends the loop with the claim still held, and the toolkit's last flush after the loop then waits
        // for it for ever. A request held back during start-up is still carried out right after the
        // set-up step, whichever of the two runs first.
        m_sources[index] = g_unix_signal_add_full(
            G_PRIORITY_DEFAULT, quit_signals[index],
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_CONTINUE;
            },
            &m_on_quit, nullptr);
    }
    // GLib's handlers are in place: a signal held back since start-up now reaches them.
    const sigset_t set = quit_signal_set();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

} // namespace kavetta::app
