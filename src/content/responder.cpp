/*
 * Answers requests for the program's own pages out of the compiled-in asset table. A request URL
 * is reduced to a path, the path is tried as several keys in turn, and the first one that can be
 * read supplies the body. HTML bodies also get a policy built from the hashes of the key that was
 * served, while the content type comes from the path that was requested. Nothing is kept between
 * calls: settings, table and URLs come in as arguments.
 */
#include "content/responder.h"

#include "base/ascii.h"
#include "base/url.h"
#include "base/utf8.h"

#include <gio/gio.h>

#include <array>

namespace kavetta::content {

namespace {

std::string as_key(std::string_view text)
{
    return text.starts_with('/') ? std::string(text) : "/" + std::string(text);
}

struct ExtensionType {
    std::string_view extension;
    std::string_view type;
};

// Extensions are listed in lower case without the dot, because the comparison is exact. A match
// here wins over whatever the body's bytes suggest.
constexpr std::array known_extensions {
    ExtensionType { "css", "text/css" },          ExtensionType { "less", "text/css" },
    ExtensionType { "sass", "text/css" },         ExtensionType { "styl", "text/css" },
    ExtensionType { "csv", "text/csv" },          ExtensionType { "html", "text/html" },
    ExtensionType { "js", "text/javascript" },    ExtensionType { "mjs", "text/javascript" },
    ExtensionType { "json", "application/json" }, ExtensionType { "jsonld", "application/ld+json" },
    ExtensionType { "svg", "image/svg+xml" },     ExtensionType { "txt", "text/plain" },
};

// Consulted only after the body's signature has named no type, so a recognised signature overrides
// these.
constexpr std::array fallback_extensions {
    ExtensionType { "bin", "application/octet-stream" },
    ExtensionType { "ico", "image/vnd.microsoft.icon" },
    ExtensionType { "mp4", "video/mp4" },
    ExtensionType { "rtf", "application/rtf" },
};

template<std::size_t N>
std::optional<std::string_view> type_of_extension(const std::array<ExtensionType, N>& table, std::string_view extension)
{
    for (const ExtensionType& entry : table) {
        if (entry.extension == extension)
            return entry.type;
    }
    return std::nullopt;
}

// The type that the body's signature names, if it names one. GIO's detector (the shared MIME database's
// magic rules) answers for any data, so "recognised" here means a certain answer that is not one of its
// three answers for data without a signature: "text/plain" for text, "application/octet-stream" for other
// bytes, and "application/x-zerosize" for no bytes at all.
std::optional<std::string> sniffed_type(std::string_view body)
{
    gboolean uncertain = FALSE;
    // No file name is passed, so the guess rests on the bytes alone.
    g_autofree gchar* content_type = g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(body.data()),
                                                          body.size(), &uncertain);
    if (!content_type || uncertain)
        return std::nullopt;
    g_autofree gchar* mime_type = g_content_type_get_mime_type(content_type);
    if (!mime_type)
        return std::nullopt;
    // This view points into mime_type, which is freed on return, hence the copy handed back below.
    std::string_view type = mime_type;
    if (type == "text/plain" || type == "application/octet-stream" || type == "application/x-zerosize")
        return std::nullopt;
    return std::string(type);
}

} // namespace

std::string content_type_for(std::string_view requested_path, std::string_view body)
{
    auto dot = requested_path.rfind('.');
    // Without a dot the whole path is taken as the extension: "css" gives text/css, while "about"
    // matches neither table. "v1.2/page" yields "2/page", which matches nothing either.
    std::string extension = base::ascii_lower(dot == std::string_view::npos ? requested_path
                                                                            : requested_path.substr(dot + 1));
    if (auto type = type_of_extension(known_extensions, extension))
        return std::string(*type);
    if (auto type = sniffed_type(body))
        return *type;
    return std::string(type_of_extension(fallback_extensions, extension).value_or("text/html"));
}

std::string allowed_origin_of(std::string_view creation_url)
{
    base::Result<base::Url> url = base::Url::parse(creation_url);
    if (!url)
        return "null";
    std::string scheme = base::ascii_lower(url->scheme());
    std::optional<std::string_view> host = url->host();
    if (scheme == "data" || !host || host->empty())
        return "null";
    std::string origin = scheme + "://" + std::string(*host);
    if (std::optional<std::uint16_t> port = url->port())
        origin += ":" + std::to_string(*port);
    return origin;
}

LocalPagePolicy local_page_policy(const platform::AppSettings& settings)
{
    // The text is held as a view, so the characters behind it must outlive the returned policy.
    return { settings.local_content_policy,
             { settings.merge_script_hashes ? HashMerge::Merge : HashMerge::KeepPolicy,
               settings.merge_style_hashes ? HashMerge::Merge : HashMerge::KeepPolicy } };
}

LocalResponse respond_to_local_request(const AssetTable& assets, const LocalPagePolicy& page_policy,
                                       std::string_view request_url, std::string_view webview_creation_url)
{
    // The query and fragment are cut before decoding, so an escaped "%3F" stays part of the path.
    // A URL outside the local origin leaves an empty path, which later becomes "index.html".
    std::string_view url = request_url.substr(0, request_url.find_first_of("?#"));
    std::string_view raw_path = url.starts_with(local_origin) ? url.substr(local_origin.size()) : std::string_view {};

    LocalResponse response {
        200, {}, { { "Access-Control-Allow-Origin", allowed_origin_of(webview_creation_url) } }, {}
    };

    if (raw_path.ends_with('/'))
        raw_path.remove_suffix(1);
    // Decoding can produce bytes that are not UTF-8, so the repair has to follow it.
    std::string requested_path = base::make_valid_utf8(base::percent_decode(raw_path));
    if (requested_path.empty())
        requested_path = "index.html";
    else if (requested_path.starts_with('/'))
        requested_path.erase(0, 1);

    std::string served_key;
    std::optional<std::string> body;
    // For "/docs/" the keys are "/docs", "/docs.html", "/docs/index.html" and finally
    // "/index.html", so an unknown path gets the start page with status 200. An entry that does
    // not decompress is passed over like a missing one.
    for (const std::string& key : { as_key(requested_path), as_key(requested_path + ".html"),
                                    as_key(requested_path + "/index.html"), as_key("index.html") }) {
        body = assets.read(key);
        if (body) {
            served_key = key;
            break;
        }
    }

    // Reached only when even "/index.html" cannot be read.
    if (!body) {
        response.status = 500;
        response.content_type = "text/plain";
        response.headers.emplace_back("Content-Type", response.content_type);
        response.body = "asset not found: " + requested_path;
        return response;
    }

    std::optional<std::string> policy;
    // The served key decides, since a request for "docs" may have been answered by
    // "/docs/index.html".
    if (served_key.ends_with(".html")) {
        *body = base::make_valid_utf8(*body);
        std::vector<HashSource> hashes = assets.hashes_for(served_key);
        policy = build_policy(page_policy.text, hashes, page_policy.merging);
    }

    // Must come before the body is moved into the response, as the signature check reads it.
    response.content_type = content_type_for(requested_path, *body);
    response.headers.emplace_back("Content-Type", response.content_type);
    if (policy)
        response.headers.emplace_back("Content-Security-Policy", std::move(*policy));
    response.body = std::move(*body);
    return response;
}

} // namespace kavetta::content
