#pragma once

// The steps that carry out the logic's decisions. Each reads what its decision needs from the platform,
// the disk and the application's state, asks the decision, and does what the record it returns says:
// the decisions themselves only ever return values.

#include "app/app.h"
#include "base/url.h"
#include "platform/page_loads.h"
#include "platform/shell.h"
#include "policy/navigation.h"

namespace kavetta::app {

// Gives a web, mail or telephone address to the system's default handler without waiting for the
// launcher to exit; any other address is dropped. Never fails towards its caller: every outcome of the launch is
// discarded.
void hand_off(App& app, const base::Url& address);

// Makes sure the moved marker exists; every failure is silent.
void record_move(const App& app);

// Whether a web view may go to the address (true) or must stay where it is (false), as
// navigation_decision decides it against the windows that are open; hands the address off and writes the
// moved marker when the decision says so.
bool carry_out_navigation(App& app, policy::WindowKind window, platform::NavigationStart start,
                          platform::UserAction action, const base::Url& address);

// The same for a navigation about to start in a web view that does not say whether it asks to be
// downloaded (navigation_start_decision).
bool carry_out_navigation_start(App& app, policy::WindowKind window, platform::NavigationStart start,
                                platform::UserAction action, const base::Url& address);

// Answers a page's request for a new window as new_window_decision decides it: builds the pop-up page
// window "page-N" with the next number of the shared counter, or hands the target off, and refuses
// otherwise.
platform::NewWindowResponse handle_new_window(App& app, platform::NewWindowRequest request);

// Opens a link the user opened apart from its page as decide_link_apart says: a pop-up page window that
// loads it, or the desktop's handler for it. The press behind it allows one of either, as a page's
// request for a new window is allowed one.
void open_link_apart(App& app, const base::Url& link, platform::UserAction action);

// Chooses between the two given addresses from what is on disk (site_choice); writes the moved marker
// when the choice says so.
const base::Url& choose_site(const App& app, const base::Url& primary, const base::Url& alternate);

} // namespace kavetta::app
