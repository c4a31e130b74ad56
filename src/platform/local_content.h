#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavetta::platform {

// The private scheme under which the program's own pages are served, the one host they are served at,
// their origin (scheme "://" host) and the loader page among them, the main window's first address.
inline constexpr char local_scheme[] = "app";
inline constexpr std::string_view local_host = "localhost";
inline constexpr std::string_view local_origin = "app://localhost";
inline constexpr std::string_view loader_page_address = "app://localhost/index.html";

// One complete answer to a request of the private scheme.
struct LocalResponse {
    int status;
    std::string content_type;
    // In this order: "Access-Control-Allow-Origin", "Content-Type", and "Content-Security-Policy" when the
    // served file is an HTML page.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// Answers a request of the private scheme made by a web view created with the given URL; the backend
// carries out the answer as it is.
using LocalRequestHandler =
    std::function<LocalResponse(std::string_view request_url, std::string_view webview_creation_url)>;

} // namespace kavetta::platform
