#include "content/responder.h"

#include "app/settings.h"

#include "fake/case_name.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace kavetta::content {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view main_window_url = "app://localhost/index.html";

std::string source_file(std::string_view name)
{
    std::ifstream in(std::string(KAVETTA_SOURCE_DIR) + "/loader/" + std::string(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string stored(std::string_view key)
{
    return embedded_assets().read(key).value_or("<not stored>");
}

std::string sha256_source(std::string_view bytes)
{
    g_autoptr(GChecksum) checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
    std::array<guint8, 32> digest {};
    gsize size = digest.size();
    g_checksum_get_digest(checksum, digest.data(), &size);
    g_autofree gchar* base64 = g_base64_encode(digest.data(), size);
    return "'sha256-" + std::string(base64) + "'";
}

std::string loader_policy()
{
    return "default-src 'self'; script-src 'self' " + sha256_source(stored("/loader.js"))
        + "; style-src 'self'; img-src 'self' data:";
}

std::optional<std::string> header(const LocalResponse& response, std::string_view name)
{
    for (const auto& [key, value] : response.headers) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

TEST(ContentResponder, StoresTheLoaderFilesWithTheSiteWrittenIntoTheScript)
{
    EXPECT_EQ(stored("/index.html"), source_file("index.html"));
    EXPECT_EQ(stored("/loader.css"), source_file("loader.css"));

    std::string script = source_file("loader.js");
    constexpr std::string_view token = "@KAVETTA_PRIMARY_SITE@";
    auto at = script.find(token);
    ASSERT_NE(at, std::string::npos);
    script.replace(at, token.size(), app::app_settings.primary_site);
    EXPECT_EQ(stored("/loader.js"), script);
}

TEST(ContentResponder, TheGlobalScriptHashIsTheStoredScriptsDigest)
{
    const AssetTable& table = embedded_assets();
    ASSERT_EQ(table.global_hashes.size(), 1u);
    EXPECT_EQ(table.global_hashes[0].kind, HashKind::Script);
    EXPECT_EQ(table.global_hashes[0].source, sha256_source(stored("/loader.js")));
    EXPECT_EQ(table.global_hashes[0].source.size(), std::string_view("'sha256-'").size() + 44);
}

struct RequestCase {
    std::string_view name;
    std::string_view url;
    std::string_view served_key;
    std::string_view content_type;

    friend void PrintTo(const RequestCase& c, std::ostream* os)
    {
        *os << testing::PrintToString(c.url) << " serves " << c.served_key << " as " << c.content_type;
    }
};

class ContentResponderRequest : public testing::TestWithParam<RequestCase> { };

TEST_P(ContentResponderRequest, AnswersFromTheTable)
{
    const RequestCase& c = GetParam();
    LocalResponse response = respond_to_local_request(embedded_assets(), local_page_policy(app::app_settings), c.url,
                                                      main_window_url);

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.content_type, c.content_type);
    EXPECT_EQ(response.body, stored(c.served_key));

    std::vector<std::pair<std::string, std::string>> expected_headers {
        { "Access-Control-Allow-Origin", "app://localhost" },
        { "Content-Type", std::string(c.content_type) },
    };
    if (c.served_key.ends_with(".html"))
        expected_headers.emplace_back("Content-Security-Policy", loader_policy());
    EXPECT_EQ(response.headers, expected_headers);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ContentResponderRequest,
    testing::Values(
        RequestCase { "root", "app://localhost/", "/index.html", "text/html" },
        RequestCase { "no_path", "app://localhost", "/index.html", "text/html" },
        RequestCase { "index_page", "app://localhost/index.html", "/index.html", "text/html" },
        RequestCase { "index_without_extension", "app://localhost/index", "/index.html", "text/html" },
        RequestCase { "query_and_fragment_ignored", "app://localhost/loader.js?x=1#y", "/loader.js",
                      "text/javascript" },
        RequestCase { "fragment_before_question_mark", "app://localhost/loader.css#a?b", "/loader.css", "text/css" },
        RequestCase { "key_without_extension", "app://localhost/loader", "/index.html", "text/html" },
        RequestCase { "missing_file_typed_by_extension", "app://localhost/missing.css", "/index.html", "text/css" },
        RequestCase { "trailing_slash", "app://localhost/loader.css/", "/loader.css", "text/css" },
        RequestCase { "doubled_slash", "app://localhost//loader.js", "/loader.js", "text/javascript" },
        RequestCase { "percent_encoded_letter", "app://localhost/%6Coader.js", "/loader.js", "text/javascript" },
        RequestCase { "percent_encoded_dot_in_lower_case", "app://localhost/%6coader%2Ejs", "/loader.js",
                      "text/javascript" },
        // Keys are case-sensitive, while the extension that picks the type is not.
        RequestCase { "key_in_capitals", "app://localhost/LOADER.JS", "/index.html", "text/javascript" },
        // Bytes that are not UTF-8 become U+FFFD, which names no file; the page's own signature gives its type.
        RequestCase { "byte_that_is_not_utf8", "app://localhost/%ff", "/index.html", "text/html" },
        RequestCase { "overlong_utf8_slash", "app://localhost/%C0%AF", "/index.html", "text/html" },
        // A "%" without two hex digits is kept as it is.
        RequestCase { "percent_without_hex_digits", "app://localhost/%zz.css", "/index.html", "text/css" },
        RequestCase { "lone_trailing_percent", "app://localhost/loader.js%", "/index.html", "text/html" },
        RequestCase { "encoded_nul", "app://localhost/loader.js%00", "/index.html", "text/html" },
        // Paths only ever name keys of the table, so climbing out of it leads nowhere but the loader page.
        RequestCase { "dot_dot_segment", "app://localhost/../loader.js", "/index.html", "text/javascript" },
        RequestCase { "encoded_dot_dot_segments", "app://localhost/%2e%2e/%2e%2e/etc/passwd", "/index.html",
                      "text/html" },
        // Addresses outside the local origin are answered as the base URL.
        RequestCase { "other_origin", "https://evil.example/loader.js", "/index.html", "text/html" },
        RequestCase { "scheme_and_host_in_capitals", "APP://LOCALHOST/loader.js", "/index.html", "text/html" },
        RequestCase { "empty_address", "", "/index.html", "text/html" }),
    fake::CaseName {});

struct AllowedOriginCase {
    std::string_view name;
    std::string_view creation_url;
    std::string_view allowed_origin;

    friend void PrintTo(const AllowedOriginCase& c, std::ostream* os) { *os << '"' << c.creation_url << '"'; }
};

class ContentResponderAllowedOrigin : public testing::TestWithParam<AllowedOriginCase> { };

TEST_P(ContentResponderAllowedOrigin, NamesTheCreatingViewsOriginOnEveryResponse)
{
    const AllowedOriginCase& c = GetParam();
    EXPECT_EQ(allowed_origin_of(c.creation_url), c.allowed_origin);
    LocalResponse response = respond_to_local_request(embedded_assets(), local_page_policy(app::app_settings),
                                                      "app://localhost/loader.css", c.creation_url);
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), std::string(c.allowed_origin));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentResponderAllowedOrigin,
    testing::Values(
        AllowedOriginCase { "the_private_scheme", "app://localhost/index.html", "app://localhost" },
        AllowedOriginCase { "the_primary_site", "https://staff.kavetta.com/", "https://staff.kavetta.com" },
        AllowedOriginCase { "path_query_and_fragment_dropped", "https://staff.kavetta.net/a/b?c=d#e",
                            "https://staff.kavetta.net" },
        AllowedOriginCase { "a_port_kept", "https://staff.kavetta.com:8443/x", "https://staff.kavetta.com:8443" },
        AllowedOriginCase { "credentials_dropped", "http://user:secret@host.example:81/", "http://host.example:81" },
        AllowedOriginCase { "an_ipv6_host_with_a_port", "http://[::1]:8080/", "http://[::1]:8080" },
        AllowedOriginCase { "an_ipv6_host", "http://[::1]/", "http://[::1]" },
        AllowedOriginCase { "data", "data:text/html,<p>hi</p>", "null" },
        AllowedOriginCase { "data_in_capitals", "DATA:text/html,//x", "null" },
        AllowedOriginCase { "about_blank", "about:blank", "null" },
        AllowedOriginCase { "a_blob", "blob:https://staff.kavetta.com/0f2c", "null" },
        AllowedOriginCase { "a_file", "file:///tmp/page.html", "null" },
        AllowedOriginCase { "no_scheme", "no scheme at all", "null" }, AllowedOriginCase { "empty", "", "null" }),
    fake::CaseName {});

struct EmptyTableCase {
    std::string_view name;
    std::string_view url;
    std::string_view requested;

    friend void PrintTo(const EmptyTableCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }
};

class ContentResponderEmptyTable : public testing::TestWithParam<EmptyTableCase> { };

TEST_P(ContentResponderEmptyTable, AnswersWithTheFailure)
{
    const AssetTable empty { 0, {}, {} };
    LocalResponse response = respond_to_local_request(empty, local_page_policy(app::app_settings), GetParam().url,
                                                      main_window_url);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.content_type, "text/plain");
    EXPECT_EQ(response.body, "asset not found: " + std::string(GetParam().requested));
    EXPECT_EQ(response.headers,
              (std::vector<std::pair<std::string, std::string>> { { "Access-Control-Allow-Origin", "app://localhost" },
                                                                  { "Content-Type", "text/plain" } }));
}

INSTANTIATE_TEST_SUITE_P(Cases, ContentResponderEmptyTable,
                         testing::Values(EmptyTableCase { "an_asset", "app://localhost/loader.css", "loader.css" },
                                         EmptyTableCase { "the_base_url", "app://localhost/", "index.html" },
                                         EmptyTableCase { "a_path_that_is_no_utf8", "app://localhost/%ff",
                                                          "\xEF\xBF\xBD" }),
                         fake::CaseName {});

struct TypeCase {
    std::string_view name;
    std::string_view path;
    std::string_view body;
    std::string_view type;

    friend void PrintTo(const TypeCase& c, std::ostream* os)
    {
        *os << testing::PrintToString(c.path) << " holding " << testing::PrintToString(c.body) << " is " << c.type;
    }
};

constexpr std::string_view png = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"sv;
constexpr std::string_view text = "plain words";
constexpr std::string_view binary = "\0\1\2\3\xff\xfe\7\x08"sv;

class ContentType : public testing::TestWithParam<TypeCase> { };

TEST_P(ContentType, FollowsTheRequestedPathThenTheBody)
{
    EXPECT_EQ(content_type_for(GetParam().path, GetParam().body), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(
    Types, ContentType,
    testing::Values(TypeCase { "css_over_a_png_body", "a.css", png, "text/css" },
                    TypeCase { "less_in_capitals_below_a_folder", "dir/a.LESS", text, "text/css" },
                    TypeCase { "sass", "a.sass", text, "text/css" }, TypeCase { "stylus", "a.styl", text, "text/css" },
                    TypeCase { "csv", "a.csv", text, "text/csv" },
                    TypeCase { "html_in_capitals_over_a_png_body", "a.HTML", png, "text/html" },
                    TypeCase { "javascript", "a.js", text, "text/javascript" },
                    TypeCase { "javascript_module", "a.mjs", text, "text/javascript" },
                    TypeCase { "json", "a.json", text, "application/json" },
                    TypeCase { "json_ld", "a.jsonld", text, "application/ld+json" },
                    TypeCase { "svg", "a.svg", text, "image/svg+xml" },
                    TypeCase { "text_over_a_png_body", "notes.txt", png, "text/plain" },
                    // With no known extension the signature decides, ahead of the fallbacks.
                    TypeCase { "png_signature_with_an_unknown_extension", "picture.unknown", png, "image/png" },
                    TypeCase { "png_signature_without_an_extension", "picture", png, "image/png" },
                    TypeCase { "png_signature_over_the_binary_fallback", "file.bin", png, "image/png" },
                    TypeCase { "shell_script_signature", "run.x", "#!/bin/sh\necho hi\n", "application/x-shellscript" },
                    TypeCase { "html_signature", "index", "<!doctype html>\n<html lang=\"ar\">", "text/html" },
                    // A body with no signature leaves it to the extension.
                    TypeCase { "bin_extension_without_a_signature", "file.bin", text, "application/octet-stream" },
                    TypeCase { "icon_in_capitals", "favicon.ICO", text, "image/vnd.microsoft.icon" },
                    TypeCase { "mp4", "clip.mp4", binary, "video/mp4" },
                    TypeCase { "rtf", "letter.rtf", text, "application/rtf" },
                    TypeCase { "unknown_extension_over_text", "page.unknown", text, "text/html" },
                    TypeCase { "unknown_extension_over_binary", "page.unknown", binary, "text/html" },
                    TypeCase { "unknown_extension_over_nothing", "page.unknown", "", "text/html" },
                    TypeCase { "empty_path_and_body", "", "", "text/html" },
                    TypeCase { "trailing_slash", "a.css/", "", "text/html" },
                    TypeCase { "trailing_dot", "odd.name.", text, "text/html" },
                    TypeCase { "replacement_character", "\xEF\xBF\xBD", text, "text/html" }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::content
