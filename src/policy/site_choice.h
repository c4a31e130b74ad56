#pragma once

#include "base/url.h"
#include "policy/context.h"

#include <optional>
#include <string>

namespace kavetta {

// The moved marker: once it exists, the primary site address is the one to use.
std::optional<std::string> moved_marker_path(const App& app);
// Makes sure the moved marker exists; every failure is silent.
void record_move(const App& app);
// Chooses between the two given addresses from what is on disk; writes the moved marker when the primary
// is chosen.
const Url& choose_site(const App& app, const Url& primary, const Url& alternate);

} // namespace kavetta
