#pragma once

#include "platform/shell.h"
#include "policy/sites.h"
#include "policy/user_actions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavetta::policy {

// The site text of every pop-up page window's bridge object: the primary site address, whatever the
// opener's window uses.
std::string pop_up_site_text(const Sites& sites);

// Whether a page's request for a new window with this target gets a pop-up page window: site, "about"
// and "blob" targets.
bool opens_pop_up(const Sites& sites, const base::Url& target);

// What becomes of a page's request for a new window.
struct NewWindowDecision {
    enum class Kind {
        Create,  // a pop-up page window "page-N" with the site text below, given the request
        HandOff, // the target goes to the system, and the request gets no window
        Refuse,  // no window, and nothing else happens
    };
    Kind kind = Kind::Refuse;
    // Whether the request takes the user's press, so that the press allows nothing more.
    bool spends_press = false;
    // Create: the site text of the new window's bridge object.
    std::string site_text;
    // HandOff: the address the system is given.
    std::optional<base::Url> hand_off;
};

// Decides a page's request for a new window: a pop-up page window for site, "about" and "blob" targets;
// every other target is handed to the system when it can open it, and refused. Each press of the user's
// allows one window or hand-off; a request beyond it, or without one, is refused without a word.
NewWindowDecision new_window_decision(const Sites& sites, const UserActions& presses,
                                      const platform::NewWindowRequest& request);

// The geometry a page asked for in the features string of window.open ("width=500,height=400,left=0,
// top=0"), read as browsers read it: names in any case, innerWidth and screenX as synonyms, numbers with
// trailing text ignored. Each side of the size stands alone, and a side that is zero or no number is not
// asked for, as the HTML standard's window-open steps read them; a position needs both its coordinates.
// Sides are at least 100 and positions never left of or above the screen, as browsers keep them.
struct RequestedGeometry {
    base::RequestedSize size;
    std::optional<base::LogicalPosition> position;
};
RequestedGeometry parse_window_features(std::string_view features);

} // namespace kavetta::policy
