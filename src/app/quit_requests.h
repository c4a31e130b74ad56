#pragma once

#include <functional>

namespace kavetta::app {

// The system's requests to end the run: SIGTERM (what logout and shutdown send), SIGINT and SIGHUP. Each
// ends the run the way the menu's Quit does, through the exit path, instead of ending the process on
// the spot.
class SystemQuitRequests {
public:
    // Holds the three signals back from now on: one that arrives while the program is still starting
    // waits until it can be handled, rather than ending the process with the socket file left behind
    // and the window state unwritten.
    SystemQuitRequests();
    ~SystemQuitRequests();

    SystemQuitRequests(const SystemQuitRequests&) = delete;
    SystemQuitRequests& operator=(const SystemQuitRequests&) = delete;

    // From now on every request calls `on_quit` on the main thread, from the default main context that
    // the event loop runs; a request held back until now is delivered in the same way.
    void deliver_to(std::function<void()> on_quit);

private:
    std::function<void()> m_on_quit;
    unsigned m_sources[3] = {};
};

} // namespace kavetta::app
