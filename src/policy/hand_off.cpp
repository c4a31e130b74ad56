#include "policy/hand_off.h"

#include <string_view>

namespace kavetta::policy {

namespace {

// The schemes the system is given: checked on the length first, then against the one member of that
// length.
bool is_hand_off_scheme(std::string_view scheme)
{
    switch (scheme.size()) {
    case 3: return scheme == "tel";
    case 4: return scheme == "http";
    case 5: return scheme == "https";
    case 6: return scheme == "mailto";
    default: return false;
    }
}

} // namespace

bool can_hand_off(const base::Url& address)
{
    return is_hand_off_scheme(address.scheme());
}

} // namespace kavetta::policy
