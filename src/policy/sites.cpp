#include "policy/sites.h"

#include <cstdint>
#include <string>

namespace kavetta::policy {

namespace {

constexpr std::string_view site_pattern_prefix = "https://";
constexpr std::string_view site_pattern_suffix = "/*";
constexpr std::uint16_t https_default_port = 443;

} // namespace

std::optional<base::Origin> read_site_pattern(std::string_view pattern)
{
    if (!pattern.starts_with(site_pattern_prefix) || !pattern.ends_with(site_pattern_suffix))
        return std::nullopt;
    std::string_view host = pattern.substr(site_pattern_prefix.size(),
                                           pattern.size() - site_pattern_prefix.size() - site_pattern_suffix.size());
    // A host with any of the pattern syntax's special characters, a port or a user name is another shape
    // of pattern, which this reader does not read.
    if (host.empty() || host.find_first_of(":/?#@[]\\*+(){}") != std::string_view::npos)
        return std::nullopt;
    return base::Origin::tuple("https", std::string(host), https_default_port);
}

bool is_site_page(const base::Origin& site, const base::Url& address)
{
    return address.scheme() == site.scheme() && address.origin() == site;
}

} // namespace kavetta::policy
