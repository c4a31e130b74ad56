#pragma once

#include "base/url.h"

namespace kavetta::policy {

// Whether an address can be given to the system's default handler: a web, mail or telephone address
// ("http", "https", "mailto", "tel").
bool can_hand_off(const base::Url& address);

} // namespace kavetta::policy
