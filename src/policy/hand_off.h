#pragma once

#include "base/url.h"
#include "policy/context.h"

namespace kavetta {

// Gives a web, mail or telephone address ("http", "https", "mailto", "tel") to the system's default
// handler and waits for the launcher to exit; any other address is dropped. Never fails towards its
// caller: every outcome of the launch is discarded.
void hand_off(App& app, const Url& address);

// Whether hand_off gives the address to the system: a web, mail or telephone address.
bool can_hand_off(const Url& address);

} // namespace kavetta
