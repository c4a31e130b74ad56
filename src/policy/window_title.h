#pragma once

#include "platform/page_loads.h"

#include <optional>
#include <string>
#include <string_view>

namespace kavetta::policy {

// The title a window shows once the web view has told of its page's title; none keeps the title shown.
// The web view clears the title while a new page starts loading: the window keeps its title until the new
// page has replaced the old one, or for good when the load ended without doing so, and from then on
// follows the page. An untitled page, one that never changed the cleared title included, shows the
// untitled text.
std::optional<std::string> window_title(const platform::PageTitle& page, std::string_view untitled);

} // namespace kavetta::policy
