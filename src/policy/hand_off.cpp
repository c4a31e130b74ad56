#include "policy/hand_off.h"

#include <string_view>

namespace kavetta {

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

bool can_hand_off(const Url& address)
{
    return is_hand_off_scheme(address.scheme());
}

void hand_off(App& app, const Url& address)
{
    if (!can_hand_off(address))
        return;
    std::vector<std::string> argv = app.launcher.launcher_command();
    // The end-of-options marker keeps an address from ever being read as one of the launcher's options.
    argv.emplace_back("--");
    argv.push_back(address.href());
    // The hand-off is best effort: a launcher that is missing or fails changes nothing for the caller.
    (void)app.launcher.run_and_wait(argv);
}

} // namespace kavetta
