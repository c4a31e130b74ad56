// Feeds arbitrary text to the URL reader that every navigation, new-window request and permission check
// goes through. Whatever it accepts must hold together: each accessor is a piece of the href in the
// order a serialized URL is written, and a tuple origin survives a round trip through its serialization.
#include "base/url.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The offset of a view into href; aborts when the view does not lie wholly inside it.
std::size_t offset_in(std::string_view href, std::string_view piece)
{
    check(piece.data() >= href.data() && piece.data() + piece.size() <= href.data() + href.size());
    return static_cast<std::size_t>(piece.data() - href.data());
}

// Valid UTF-8, where U+0000 counts as valid (GLib's validator stops at it).
bool is_valid_utf8(std::string text)
{
    std::replace(text.begin(), text.end(), '\0', ' ');
    return g_utf8_validate_len(text.data(), text.size(), nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto url = kavetta::base::Url::parse(text);
    if (!url)
        return 0;
    std::string_view href = url->href();
    check(href == text);

    // scheme ":" [ "//" [userinfo "@"] host [":" port] ] path [ "?" query ] [ "#" fragment ]
    std::string_view scheme = url->scheme();
    check(offset_in(href, scheme) == 0 && !scheme.empty() && href[scheme.size()] == ':');
    std::size_t end_of_authority = scheme.size() + 1;
    if (auto host = url->host()) {
        std::size_t at = offset_in(href, *host);
        check(at >= scheme.size() + 3 && href.substr(scheme.size() + 1, 2) == "//");
        check(host->find_first_of("/?#@") == std::string_view::npos);
        end_of_authority = at + host->size();
        if (auto port = url->port()) {
            check(href[end_of_authority] == ':');
            std::size_t digits_end = href.find_first_of("/?#", end_of_authority);
            check(
                std::strtoul(std::string(href.substr(end_of_authority + 1, digits_end - end_of_authority - 1)).c_str(),
                             nullptr, 10)
                == *port);
        }
    } else {
        check(!url->port());
    }
    std::string_view path = url->path();
    std::size_t path_at = offset_in(href, path);
    check(path_at >= end_of_authority);
    check(path.find_first_of("?#") == std::string_view::npos);
    std::size_t after_path = path_at + path.size();
    if (auto query = url->query()) {
        check(offset_in(href, *query) == after_path + 1 && href[after_path] == '?');
        check(query->find('#') == std::string_view::npos);
        after_path += 1 + query->size();
        for (const auto& [name, value] : kavetta::base::form_urlencoded_parse(*query))
            check(is_valid_utf8(name) && is_valid_utf8(value));
    }
    if (auto fragment = url->fragment()) {
        check(offset_in(href, *fragment) == after_path + 1 && href[after_path] == '#');
        after_path += 1 + fragment->size();
    }
    check(after_path == href.size());

    kavetta::base::Origin origin = url->origin();
    // An opaque origin equals nothing, not even itself; a tuple origin equals itself.
    check((origin == origin) != origin.is_opaque());
    if (!origin.is_opaque()) {
        auto reread = kavetta::base::Url::parse(origin.serialize());
        check(reread.has_value() && reread->origin() == origin && reread->origin().serialize() == origin.serialize());
    }
    return 0;
}
