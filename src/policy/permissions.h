#pragma once

#include "base/url.h"
#include "platform/shell.h"
#include "policy/sites.h"

#include <optional>

#include <string>
#include <string_view>
#include <vector>

namespace kavetta::policy {

// Whether an address matches a site pattern of the form "https://HOST/*". A pattern of any other form
// matches nothing.
bool matches_site_pattern(std::string_view pattern, const base::Url& address);

struct CommandCheck {
    enum class Verdict { Permitted, Refused };
    Verdict verdict = Verdict::Refused;
    // What the page's call fails with when refused; empty when permitted.
    std::string refusal_text;
};

// The check the page-to-application channel makes before it carries out a page's command. The permission
// set is fixed by the two site addresses: the commands "print_page" and "set_page_zoom", each granted in
// the windows whose label matches the glob "main" or "page-*", to the application's own pages (served
// under the private scheme at app://localhost) and to the pages whose address matches a site's pattern,
// read once with the sites.
CommandCheck check_command(const Sites& sites, std::string_view command, std::string_view window_label,
                           const base::Url& page_url);

// What the web view does for a page's command in the window with the given label: the command the
// permission set grants that page, with a valid argument, or a refusal with the text the call fails with.
// A page whose address does not read as an absolute URL is checked as a blank page, which nothing is
// granted to.
platform::PageCommandAnswer answer_page_command(const Sites& sites, const platform::PageCommand& command,
                                                std::string_view window_label);

// The origins whose pages may show desktop notifications without asking: the two site addresses'. The
// web engine grants by origin; every other page's request is refused.
std::vector<std::string> notification_origins(const Sites& sites);

// Whether a page's request to show notifications is granted, by the address of the page it comes from:
// only the site origins' pages are.
bool may_show_notifications(const Sites& sites, const base::Url& page);

// A frame's own print passes the same check as the print command, with the calling frame's address; a
// print that came with no address is refused.
platform::PageCommandAnswer answer_page_print(const Sites& sites, const std::optional<std::string>& caller,
                                              std::string_view window_label);

} // namespace kavetta::policy
