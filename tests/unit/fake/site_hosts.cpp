/*
 * Fills both host placeholders in its own copy of the text, the primary one first.
 */
#include "fake/site_hosts.h"

#include "app/site.h"

namespace kavetta::fake {

std::string with_site_hosts(std::string text)
{
    auto replace = [&text](std::string_view placeholder, std::string_view host) {
        // The search goes on after the inserted host, so a host containing the placeholder cannot
        // make it loop forever.
        for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + host.size()))
            text.replace(at, placeholder.size(), host);
    };
    replace("{primary}", *app::primary_site().host());
    replace("{alternate}", *app::alternate_site().host());
    return text;
}

} // namespace kavetta::fake
