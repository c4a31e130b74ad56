#pragma once

#include "policy/navigation.h"
#include "policy/page_owner.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kavetta::policy {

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
// every other window counts the end in `ends`. The site's own empty pop-up (see ShownPage) is the site's.
Recovery recovery_after_crash(const Sites& sites, WindowKind window, const ShownPage& page, WebProcessEnds& ends,
                              WebProcessEnds::Clock::time_point now);

// What a window does once the user has had the program end its web process, which had stopped
// answering: as after a crash, a pop-up of another origin's page is left as it is, for the user to close,
// and every other window shows its page again. The end is the user's choice and is not counted.
Recovery recovery_after_ending(const Sites& sites, WindowKind window, const ShownPage& page);

// How long a window waits, after the user chose to wait for a web process that does not answer, before
// it asks again while the process still does not answer.
inline constexpr std::chrono::seconds unresponsive_ask_again_after { 10 };

// What the windows of a web process that has stopped answering ask the user: which pages do not respond,
// by the hosts of the pages the process shows in any window (see shown_host; the product's name when
// none has a host), and whether to wait, the first answer, or to end the process. Nothing is ended
// unasked: the page that keeps the process busy may be the site's own, with the user's typing in it.
platform::UnresponsiveQuestion unresponsive_question(const std::vector<std::string>& hosts,
                                                     std::string_view product_name);

// The loader page's address with the fragment that makes it show its retry block at once, without an
// attempt of its own; the user's "Try again" starts one.
std::string loader_page_with_retry(std::string_view loader_page);

// What the user's Reload loads instead of reloading the page shown, if anything: on the loader page that
// shows its retry block at once, under any of the addresses it is served at, a reload would show the
// block again and try nothing, so Reload there is an attempt, the loader page itself.
std::optional<std::string> reload_instead(std::string_view shown_address, std::string_view loader_page);

} // namespace kavetta::policy
