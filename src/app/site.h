#pragma once

#include "app/app.h"
#include "app/carry_out.h"
#include "base/url.h"

namespace kavetta::app {

// The two site addresses, each parsed once per process on first use. A setting that does not parse
// stops the process with "the site address is valid: " and the parser's error.
const base::Url& primary_site();
const base::Url& alternate_site();
// Both, as the logic is handed them.
const policy::Sites& site_addresses();

// Chooses between the build's two site addresses (policy/site_choice.h).
const base::Url& choose_site(const App& app);

} // namespace kavetta::app
