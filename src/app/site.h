#pragma once

#include "policy/context.h"
#include "base/url.h"

#include <optional>
#include <string>

namespace kavetta {

// The two site addresses, each parsed once per process on first use. A setting that does not parse
// stops the process with "the site address is valid: " and the parser's error.
const Url& primary_site();
const Url& alternate_site();

std::optional<std::string> moved_marker_path(const App& app);
// Makes sure the moved marker exists; every failure is silent.
void record_move(const App& app);
// Chooses the site address from what is on disk; writes the moved marker when the primary is chosen.
const Url& choose_site(const App& app);
// The same choice between the two given addresses.
const Url& choose_site(const App& app, const Url& primary, const Url& alternate);

} // namespace kavetta
