/*
 * Checks how absolute URLs are read, which texts are refused, when two origins are equal, and how
 * form-urlencoded text is decoded and split into pairs. The largest test loads its cases from a
 * JSON file, whose raw text must first pass through the surrogate replacement or the JSON reader
 * would stop on it. The other tests hold their cases in tables. The loops report a bad case and go
 * on, so one run shows the failures of the whole table.
 */
#include "base/url.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

namespace kavetta {
namespace {

bool is_surrogate_escape(std::string_view text, std::size_t at, char low, char high)
{
    // The length test comes first, so an index at or past the end gives false and the reads after
    // it stay inside the text.
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u' || (text[at + 2] | 0x20) != 'd')
        return false;
    // Setting bit 0x20 turns 'B' into 'b' and leaves '8' as it is, because digits already have
    // that bit.
    char third = static_cast<char>(text[at + 3] | 0x20);
    return third >= low && third <= high;
}

// The test data holds a few inputs with lone UTF-16 surrogates, which strict JSON readers refuse. A URL
// parser reads them as U+FFFD, so they are replaced by that before the data is read; hrefs, which are
// ASCII, never hold one.
std::string with_lone_surrogates_replaced(std::string_view json)
{
    std::string result;
    for (std::size_t i = 0; i < json.size(); ++i) {
        // A backslash that ends the text has no partner and is copied like an ordinary character.
        if (json[i] != '\\' || i + 1 >= json.size()) {
            result += json[i];
            continue;
        }
        // A high surrogate (third digit 8 to b) followed at once by a low one (c to f) is a valid
        // pair, so its 12 characters are kept. This test must precede the next one, which would
        // take the first half for a lone surrogate.
        if (is_surrogate_escape(json, i, '8', 'b') && is_surrogate_escape(json, i + 6, 'c', 'f')) {
            result += json.substr(i, 12);
            // The loop adds one more, so 11 here moves past 12 characters.
            i += 11;
        } else if (is_surrogate_escape(json, i, '8', 'f')) {
            // The replacement is itself a JSON escape, left for the JSON reader to decode.
            result += "\\uFFFD";
            i += 5;
        } else {
            result += json.substr(i, 2);
            i += 1;
        }
    }
    return result;
}

std::string optional_text(const std::optional<std::string_view>& text, std::string_view prefix)
{
    // The URL API's getters give "" both for an absent and an empty query or fragment.
    if (!text || text->empty())
        return "";
    return std::string(prefix) + std::string(*text);
}

// Every entry of the Web Platform Tests URL data that parses is read back from its serialization, and
// each getter of the URL API must give what the data expects.
TEST(Url, ReadsTheSerializationOfEveryWebPlatformTestsEntry)
{
    std::ifstream file(KAVETTA_TESTDATA_DIR "/wpt/urltestdata.json");
    ASSERT_TRUE(file) << "cannot open the URL test data";
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto entries = nlohmann::json::parse(with_lone_surrogates_replaced(text));

    for (const auto& entry : entries) {
        // The test for an object comes first because value() throws on other JSON types. Entries
        // that are meant to fail have no href to compare.
        if (!entry.is_object() || entry.value("failure", false))
            continue;
        std::string href = entry.at("href");
        auto url = Url::parse(href);
        if (!url) {
            ADD_FAILURE() << href << ": not read: " << url.error().description;
            continue;
        }

        std::string hostname(url->host().value_or(""));
        std::string port = url->port() ? std::to_string(*url->port()) : "";
        // Differences are gathered here, so an entry gives one failure that names each field that
        // is wrong.
        std::string mismatches;
        auto check = [&](const char* field, const std::string& actual) {
            std::string expected = entry.at(field);
            if (actual != expected)
                mismatches += std::string(" ") + field + " is \"" + actual + "\", expected \"" + expected + "\";";
        };
        check("href", url->href());
        check("protocol", std::string(url->scheme()) + ":");
        check("hostname", hostname);
        check("port", port);
        // The colon belongs to the port: without a port, host and hostname are the same text.
        check("host", port.empty() ? hostname : hostname + ":" + port);
        check("pathname", std::string(url->path()));
        check("search", optional_text(url->query(), "?"));
        check("hash", optional_text(url->fragment(), "#"));
        if (entry.contains("origin"))
            check("origin", url->origin().serialize());
        if (!mismatches.empty())
            ADD_FAILURE() << href << " (input \"" << entry.at("input").get<std::string>() << "\"):" << mismatches;
    }
}

TEST(Url, RefusesTextThatIsNotAnAbsoluteUrl)
{
    // Among the refused are a port one above the 16-bit maximum (65536), an empty port, an
    // underscore in the scheme, an unclosed IPv6 bracket, and raw control characters that are
    // neither stripped nor encoded.
    const char* cases[] = {
        "",
        "staff.kavetta.com",
        "/index.html",
        "?moved=1",
        ":no-scheme",
        "1https://staff.kavetta.com/",
        "ht_tp://staff.kavetta.com/",
        "https://staff.kavetta.com/\n",
        "https://staff.kavetta.com/\t",
        "https://staff.kavetta.com/\x7f",
        "https://[::1/",
        "https://[::1]x/",
        "https://staff.kavetta.com:/",
        "https://staff.kavetta.com:65536/",
        "https://staff.kavetta.com:-1/",
        "https://staff.kavetta.com:44a/",
    };
    for (const char* text : cases) {
        auto url = Url::parse(text);
        if (url) {
            ADD_FAILURE() << "\"" << text << "\" was read as " << url->href();
            continue;
        }
        EXPECT_NE(url.error().description.find("is not an absolute URL"), std::string::npos) << url.error().description;
    }
}

TEST(Url, ComparesOriginsAsTheUrlStandardDoes)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // Default ports count as absent, so :443 equals no port for https. A blob URL takes the origin
    // of an http or https URL inside it, but not of an ftp URL or a second blob. Pairs with the
    // same text and false have opaque origins, which do not equal even a second reading of the
    // same URL.
    const Case cases[] = {
        { "https://staff.kavetta.com/", "https://staff.kavetta.com/a/b?c=d#e", true },
        { "https://staff.kavetta.com/", "https://staff.kavetta.com:443/", true },
        { "https://staff.kavetta.com/", "https://staff.kavetta.com:8443/", false },
        { "https://staff.kavetta.com/", "http://staff.kavetta.com/", false },
        { "https://staff.kavetta.com/", "wss://staff.kavetta.com/", false },
        { "https://staff.kavetta.com/", "https://www.staff.kavetta.com/", false },
        { "http://staff.kavetta.com/", "http://staff.kavetta.com:80/", true },
        { "ftp://files.example/", "ftp://files.example:21/", true },
        { "https://[::1]/", "https://[0:0::1]/", true },
        { "https://[::ffff:7f00:1]/", "https://127.0.0.1/", false },
        { "https://127.0.0.1/", "https://127.0.0.1:443/x", true },
        { "https://127.0.0.1/", "https://127.0.0.2/", false },
        { "blob:https://staff.kavetta.com/7e1c", "https://staff.kavetta.com/", true },
        { "blob:https://staff.kavetta.com:443/7e1c", "https://staff.kavetta.com/", true },
        { "blob:ftp://staff.kavetta.com/7e1c", "ftp://staff.kavetta.com/", false },
        { "blob:blob:https://staff.kavetta.com/7e1c", "https://staff.kavetta.com/", false },
        { "blob:file:///tmp/x", "blob:file:///tmp/x", false },
        { "blob:d3958f5c-0777-0845", "blob:d3958f5c-0777-0845", false },
        { "data:text/plain,x", "data:text/plain,x", false },
        { "about:blank", "about:blank", false },
        { "app://localhost/index.html", "app://localhost/index.html", false },
        { "file:///etc/passwd", "file:///etc/passwd", false },
    };
    for (const auto& c : cases) {
        auto a = Url::parse(c.a);
        auto b = Url::parse(c.b);
        if (!a || !b) {
            ADD_FAILURE() << c.a << " / " << c.b << " did not read";
            continue;
        }
        EXPECT_EQ(a->origin() == b->origin(), c.same) << c.a << " vs " << c.b;
    }
}

TEST(Url, DecodesFormUrlencodedText)
{
    struct Case {
        std::string text;
        std::string decoded;
    };
    // The plus sign is replaced before percent sequences are decoded, so "1%2B" gives "1+" and not
    // "1 ". A percent sign without two hex digits stays: in "%%31" the first is kept and "%31"
    // becomes "1". Bytes that are not UTF-8 after decoding become U+FFFD.
    const Case cases[] = {
        { "moved", "moved" },
        { "a+b", "a b" },
        { "%31", "1" },
        { "%4d%4F", "MO" },
        { "1%2B", "1+" },
        { "%", "%" },
        { "%4", "%4" },
        { "%zz", "%zz" },
        { "%%31", "%1" },
        { "%C3%A9", "\u00e9" },
        { "%FF", "\uFFFD" },
        { "a%C3", "a\uFFFD" },
        { "%00", std::string(1, '\0') },
        { "%80x%00%FE", std::string("\uFFFDx") + '\0' + "\uFFFD" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(form_urlencoded_decode(c.text), c.decoded) << c.text;
}

TEST(Url, SplitsAQueryIntoPairsInOrder)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* query;
        Pairs pairs;
    };
    // The text is split at "&" and at the first "=" of each piece before decoding, so
    // "a%26b=c%3Dd" is one pair, "a&b" and "c=d". Empty pieces are dropped, yet "=1" is kept with
    // an empty name.
    const Case cases[] = {
        { "", {} },
        { "&&&", {} },
        { "moved", { { "moved", "" } } },
        { "moved=", { { "moved", "" } } },
        { "=1", { { "", "1" } } },
        { "a=2&&moved=1", { { "a", "2" }, { "moved", "1" } } },
        { "moved=1=2", { { "moved", "1=2" } } },
        { "mo%76ed=%31&x+y=a+b", { { "moved", "1" }, { "x y", "a b" } } },
        { "a%26b=c%3Dd", { { "a&b", "c=d" } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(form_urlencoded_parse(c.query), c.pairs) << c.query;
}

} // namespace
} // namespace kavetta
