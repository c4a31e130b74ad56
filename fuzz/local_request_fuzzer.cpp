// Answers arbitrary requests of the private scheme from the program's own asset table, as a page could
// ask for any address under it. The input is the request URL, optionally followed by a newline and the
// URL the requesting web view was created with. Since the loader page is always stored, every request
// must be answered with one of the stored files, its type, and the loader page's policy exactly when the
// loader page is what was served; no header value may carry a line break that would end the header.
#include "app/settings.h"
#include "content/responder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

struct StoredFiles {
    std::vector<std::string> bodies;
    std::string loader_page;
    std::string loader_policy;
};

StoredFiles stored_files()
{
    const auto& assets = kavetta::content::embedded_assets();
    StoredFiles files;
    for (const auto& slot : assets.slots) {
        if (auto body = assets.read(slot.key))
            files.bodies.push_back(std::move(*body));
    }
    auto loader = kavetta::content::respond_to_local_request(
        assets, kavetta::content::local_page_policy(kavetta::app::app_settings), "app://localhost/index.html",
        "app://localhost/index.html");
    files.loader_page = loader.body;
    for (const auto& [name, value] : loader.headers) {
        if (name == "Content-Security-Policy")
            files.loader_policy = value;
    }
    check(!files.loader_page.empty() && !files.loader_policy.empty());
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const StoredFiles files = stored_files();

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view request_url = input.substr(0, newline);
    const std::string_view creation_url = newline == std::string_view::npos
        ? std::string_view("app://localhost/index.html")
        : input.substr(newline + 1);

    auto response = kavetta::content::respond_to_local_request(
        kavetta::content::embedded_assets(), kavetta::content::local_page_policy(kavetta::app::app_settings),
        request_url, creation_url);

    check(response.status == 200);
    check(std::find(files.bodies.begin(), files.bodies.end(), response.body) != files.bodies.end());
    check(response.headers.size() >= 2 && response.headers[0].first == "Access-Control-Allow-Origin"
          && response.headers[1] == std::pair<std::string, std::string>("Content-Type", response.content_type));
    bool has_policy = response.headers.size() == 3;
    check(!has_policy
          || response.headers[2]
              == std::pair<std::string, std::string>("Content-Security-Policy", files.loader_policy));
    check(has_policy == (response.body == files.loader_page));
    for (const auto& [name, value] : response.headers)
        check(!value.empty() && value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    return 0;
}
