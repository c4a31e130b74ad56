/*
 * Walks a fixed ring of regions from the current one until it meets one that can take the focus,
 * keeping no state between calls.
 */
#include "policy/focus_order.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kavetta::policy {

platform::FocusRegion next_focus_region(platform::FocusRegion current, const std::vector<platform::FocusRegion>& shown,
                                        platform::FocusDirection direction)
{
    using platform::FocusRegion;
    constexpr std::array order { FocusRegion::Page, FocusRegion::Notice, FocusRegion::FindBar, FocusRegion::Downloads };
    auto is_reachable = [&shown](FocusRegion region) {
        return region == FocusRegion::Page || std::find(shown.begin(), shown.end(), region) != shown.end();
    };
    // Without this a region that has just been hidden could be returned as its own successor.
    if (!is_reachable(current))
        current = FocusRegion::Page;
    const std::size_t at = static_cast<std::size_t>(std::find(order.begin(), order.end(), current) - order.begin());
    // Back is a step of 3 in a ring of 4, so from index 0 it lands on 3 and the unsigned index
    // never drops below zero.
    const std::size_t step = direction == platform::FocusDirection::Forward ? 1 : order.size() - 1;
    for (std::size_t next = (at + step) % order.size(); next != at; next = (next + step) % order.size()) {
        if (is_reachable(order[next]))
            return order[next];
    }
    return current;
}

} // namespace kavetta::policy
