#pragma once

#include "policy/navigation.h"

#include <chrono>
#include <deque>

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

} // namespace kavetta
