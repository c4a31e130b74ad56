#pragma once

#include "platform/shell.h"
#include "policy/page_owner.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace kavetta::policy {

// How long the word that a page has taken the screen stays over the page.
inline constexpr std::chrono::milliseconds full_screen_notice_time { 4000 };

// What one window has told of pages taking its screen. A page that takes the whole screen hides the
// program's own menu and frame and can draw anything in their place, a sign-in form in the program's
// look included, so the window names the host shown full screen and how to leave: a page of another
// origin each time it enters, the site's or the application's own pages the first time in the window,
// since their word is the program's and a video played full screen again and again needs no second one.
class FullScreenNotices {
public:
    // The notice for a page of the window that has just taken the screen; none when it has been told.
    std::optional<platform::PassingNotice> on_enter(const Sites& sites, const ShownPage& page,
                                                    std::string_view product_name);

private:
    bool m_own_told = false;
};

// The word over a window the user has put full screen (F11, the menu): how to leave it, each time, as
// browsers tell it; the window, not a page, owns the screen then, so no host is named.
platform::PassingNotice window_full_screen_notice();

// The pointer's distance from the screen's top edge, in logical pixels, at which a full-screen window
// shows its bar with "Leave Full Screen": the edge itself, which a pointer thrown upwards stops at.
inline constexpr double leave_bar_edge = 1;

// Whether the bar shows over the top of a window the user has put full screen, with the pointer this far
// below the screen's top edge: it comes when the pointer reaches the edge and stays, once shown, while
// the pointer is over it.
bool shows_leave_bar(double pointer_y, bool bar_shown, double bar_height);

} // namespace kavetta::policy
