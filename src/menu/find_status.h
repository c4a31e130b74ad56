#pragma once

#include "platform/window.h"

#include <optional>

namespace kavetta::menu {

// Where a search of the page stands after a step of the find bar: the match shown, counted from 1, and
// the text the bar shows for it. `count` is the number of matches the web view found for the search text,
// none while the text is empty; `current` the match shown before the step.
platform::FindStatus find_status(platform::FindStep step, unsigned current, std::optional<unsigned> count);

} // namespace kavetta::menu
