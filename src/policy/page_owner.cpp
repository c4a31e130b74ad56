/*
 * Judges a window's page by a single address, its own or, for an empty document, its opener's, so
 * that the site test and the host named to the user agree on whose page it is.
 */
#include "policy/page_owner.h"

#include "policy/navigation.h"

namespace kavetta::policy {

namespace {

bool is_empty_document(std::string_view address)
{
    return address == "about:blank" || address == "about:srcdoc";
}

// The address the page is judged by: an empty document counts as its opener's.
std::string_view owning_address(const ShownPage& page)
{
    return is_empty_document(page.address) ? std::string_view(page.opener_address) : std::string_view(page.address);
}

} // namespace

bool is_site_or_local(const Sites& sites, const ShownPage& page)
{
    return shows_site_or_local_page(sites, owning_address(page));
}

std::optional<std::string> shown_host(const ShownPage& page)
{
    auto url = base::Url::parse(owning_address(page));
    if (!url || is_local_page(*url))
        return std::nullopt;
    auto host = url->host();
    // The opener is looked up once, not followed further: about:blank opened from about:blank has
    // no host to give.
    if (!host || host->empty())
        return std::nullopt;
    return std::string(*host);
}

} // namespace kavetta::policy
