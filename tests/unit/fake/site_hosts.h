#pragma once

#include <string>

namespace kavetta::fake {

// Replaces "{primary}" and "{alternate}" with the hosts of the build's two site addresses, so that tables
// of addresses hold for whatever sites a build is configured with.
std::string with_site_hosts(std::string text);

} // namespace kavetta::fake
