#pragma once

#include "platform/shell.h"

#include <vector>

namespace kavetta::policy {

// The region F6 gives the focus to next: the regions in the order page, notice, find bar, download rows
// and round again to the page, Shift+F6 the other way, passing over those the window does not show. The
// page is always there to come back to; focus outside every region (the menu bar) counts as the page's.
platform::FocusRegion next_focus_region(platform::FocusRegion current, const std::vector<platform::FocusRegion>& shown,
                                        platform::FocusDirection direction);

} // namespace kavetta::policy
