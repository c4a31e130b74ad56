#pragma once

#include "base/url.h"

#include <optional>
#include <string_view>

namespace kavetta::policy {

// A site pattern "https://HOST/*", read: the origin whose pages it matches, HTTPS on exactly that host and
// the default port, with any path, query and fragment. A pattern of any other form matches nothing.
std::optional<base::Origin> read_site_pattern(std::string_view pattern);

// Whether the address is a page the site of the given origin serves itself: an address of the origin's
// own scheme on that origin. A blob or an about document that only carries the origin is none.
bool is_site_page(const base::Origin& site, const base::Url& address);

// The two site addresses of the build, parsed once by the assembly and handed to the logic.
struct Sites {
    base::Url primary;
    base::Url alternate;
    // Their origins, which every navigation compares with: taken once here rather than for each
    // comparison, since an origin is built anew from its address each time it is asked for.
    base::Origin primary_origin = primary.origin();
    base::Origin alternate_origin = alternate.origin();
    // The site patterns the page commands are granted to, each site address followed by "*": read once
    // here rather than for each command a page sends.
    std::optional<base::Origin> primary_command_pattern = read_site_pattern(primary.href() + "*");
    std::optional<base::Origin> alternate_command_pattern = read_site_pattern(alternate.href() + "*");
};

} // namespace kavetta::policy
