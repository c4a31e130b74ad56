#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavetta::platform {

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
