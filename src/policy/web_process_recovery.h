#pragma once

#include "policy/navigation.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>

namespace kavetta {

// What a window does once its web process has ended unexpectedly (a crash, or the engine's memory
// limit): show its page again, or stop trying.
enum class Recovery {
    Reload,              // the page it showed, the loader page included, comes back
    ShowLoaderWithRetry, // the main window: the loader page with its retry block, and no attempt of its own
    GiveUp,              // a pop-up: left as it is, for the user to close
};

// The recent ends of one window's web process. A page that brings its process down every time it loads
// would otherwise be reloaded for ever; three ends within a minute stop the reloading.
class WebProcessEnds {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t limit = 3;
    static constexpr Clock::duration span = std::chrono::minutes(1);

    // Records an end at `now` and says what the window does about it.
    Recovery record(WindowKind window, Clock::time_point now);

private:
    std::deque<Clock::time_point> m_ends;
};

// What a window does once its web process has ended unexpectedly. A pop-up shares its opener's web
// process, and a page of another origin there can end that process at will: a server's redirect of its
// navigation to a file address has the engine end the process before any decision is asked. Shown again,
// the page would do it again, and the main window's site page would go down with it each time, until the
// main window gave up. So that pop-up is left as it is, for the user to close, and its end is not counted;
// every other window counts the end in `ends`.
Recovery recovery_after_crash(const Sites& sites, WindowKind window, std::string_view shown_address,
                              WebProcessEnds& ends, WebProcessEnds::Clock::time_point now);

// Whether the program ends the web process behind a window whose page has stopped answering. A pop-up
// shares its opener's web process, so a page of another origin there that never returns (an endless
// loop) would hold the main window's site page for good: its process is ended, and the windows show
// their pages again. A page of the site, or the application's, is left to finish what it does.
bool ends_unresponsive_web_process(const Sites& sites, WindowKind window, std::string_view shown_address);

// What a window does once the program has ended its web process for a page that stopped answering: the
// window of that page is left as it is, for the user to close; every other window shows its page again.
Recovery recovery_after_ending(const Sites& sites, WindowKind window, std::string_view shown_address);

// The loader page's address with the fragment that makes it show its retry block at once, without an
// attempt of its own; the user's "Try again" starts one.
std::string loader_page_with_retry(std::string_view loader_page);

// What the user's Reload loads instead of reloading the page shown, if anything: on the loader page that
// shows its retry block at once, under any of the addresses it is served at, a reload would show the
// block again and try nothing, so Reload there is an attempt, the loader page itself.
std::optional<std::string> reload_instead(std::string_view shown_address, std::string_view loader_page);

} // namespace kavetta
