#include "policy/site_choice.h"

#include <string_view>

namespace kavetta::policy {

namespace {

constexpr std::string_view moved_marker_name = "at-kavetta-com";

} // namespace

std::optional<std::string> moved_marker_path(const platform::UserDirs& dirs)
{
    if (!dirs.config_dir)
        return std::nullopt;
    return *dirs.config_dir + "/" + std::string(moved_marker_name);
}

ChosenSite site_choice(const base::Url& primary, const base::Url& alternate, SiteTraces traces)
{
    const base::Url& chosen = traces.moved_marker || !traces.used_before ? primary : alternate;
    // The alternate may be written as the primary is; choosing it then is choosing the primary.
    return { chosen, chosen.href() == primary.href() && !traces.moved_marker };
}

} // namespace kavetta::policy
