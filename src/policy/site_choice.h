#pragma once

#include "base/url.h"
#include "platform/user_dirs.h"

#include <optional>
#include <string>

namespace kavetta::policy {

// The moved marker: once it exists, the primary site address is the one to use. Nothing without a
// configuration directory.
std::optional<std::string> moved_marker_path(const platform::UserDirs& dirs);

// What is on disk when the site is chosen.
struct SiteTraces {
    bool moved_marker = false;
    // A window-state file or website data: the program has run here before.
    bool used_before = false;
};

// The site chosen, and whether the moved marker is to be written for it.
struct ChosenSite {
    const base::Url& site;
    bool record_move;
};

// Chooses between the two given addresses from what is on disk: the primary when the marker is there or
// nothing shows an earlier use, the alternate otherwise. Choosing the primary records the move, unless
// the marker is there already.
ChosenSite site_choice(const base::Url& primary, const base::Url& alternate, SiteTraces traces);

} // namespace kavetta::policy
