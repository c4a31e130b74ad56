#pragma once

#include "policy/sites.h"

#include <optional>
#include <string>
#include <string_view>

namespace kavetta::policy {

// What a window's page is known by when the program speaks of it: the address it shows and, for a
// pop-up, the address of the page that opened it. An empty document (about:blank, about:srcdoc) has no
// host of its own: it is the document of the page that opened the window, which writes into it.
struct ShownPage {
    std::string address;
    std::string opener_address; // empty for the main window, and for a pop-up the program opened
};

// Whether the page is a site's or the application's own: by its address, or for an empty document by
// the page that opened its window.
bool is_site_or_local(const Sites& sites, const ShownPage& page);

// The host the user knows the page by: its address's host, or for an empty document its opener's. None
// for the application's own pages and for an empty document nobody is known to have opened.
std::optional<std::string> shown_host(const ShownPage& page);

} // namespace kavetta::policy
