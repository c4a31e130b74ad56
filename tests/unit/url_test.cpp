/*
 * Runs the URL parser, its origin comparison and the form-urlencoded decoder over tables of
 * inputs. The largest table is the Web Platform Tests data, read from disk and repaired as text
 * before the JSON parser sees it; the others are written out below. A parse gives either a URL or
 * an error with a description, so each test finds out which it has before reading from it. Origins
 * are checked in pairs, and decoding is checked both on single texts and on whole queries split
 * into names and values.
 */
#include "base/url.h"

#include "fake/case_name.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kavetta::base {
namespace {

// Tells whether the six characters at the position are a JSON escape for a UTF-16 surrogate.
// Surrogates run from D800 to DFFF, so after the d the third character decides: 8 to b is a
// leading half, c to f a trailing half. The bounds are given in lower case.
bool is_surrogate_escape(std::string_view text, std::size_t at, char low, char high)
{
    // The length is tested first, so a position past the end, as the caller's look six characters
    // ahead can be, gives false without being read. Setting bit 0x20 turns D into d.
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u' || (text[at + 2] | 0x20) != 'd')
        return false;
    // Digits already have this bit set, so only capital letters change. The range test counts on a
    // hex digit standing here, as any valid JSON escape has.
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
        // A backslash at the very end has nothing to pair with and is copied like any other
        // character.
        if (json[i] != '\\' || i + 1 >= json.size()) {
            result += json[i];
            continue;
        }
        // A proper pair has to be recognised before the single halves, or its leading half would
        // be replaced by the next branch. The step is 11 because the loop adds the twelfth.
        if (is_surrogate_escape(json, i, '8', 'b') && is_surrogate_escape(json, i + 6, 'c', 'f')) {
            result += json.substr(i, 12);
            i += 11;
        } else if (is_surrogate_escape(json, i, '8', 'f')) {
            // This appends the six characters of an escape, not U+FFFD itself; the JSON parser
            // turns them into the character later.
            result += "\\uFFFD";
            i += 5;
        } else {
            // The backslash and the character after it are taken together. In an escaped backslash
            // followed by ud800, the second backslash is thus consumed here and not mistaken for
            // the start of an escape.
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
    // The prefix is put back because the parser's query and fragment come without it: a query a=1
    // becomes ?a=1, the form the data uses.
    return std::string(prefix) + std::string(*text);
}

// Every entry of the Web Platform Tests URL data that parses is read back from its serialization, and
// each getter of the URL API must give what the data expects.
TEST(Url, ReadsTheSerializationOfEveryWebPlatformTestsEntry)
{
    std::ifstream file(KAVETTA_TESTDATA_DIR "/wpt/urltestdata.json");
    ASSERT_TRUE(file) << "cannot open the URL test data";
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto entries = nlohmann::json::parse(with_lone_surrogates_replaced(text));

    for (const auto& entry : entries) {
        // The type is tested first because value() throws on anything but an object. Entries
        // marked as failures have no serialization to read back.
        if (!entry.is_object() || entry.value("failure", false))
            continue;
        std::string href = entry.at("href");
        auto url = Url::parse(href);
        if (!url) {
            // Recorded without ending the test, so one unreadable entry does not hide the results
            // of those after it.
            ADD_FAILURE() << href << ": not read: " << url.error().description;
            continue;
        }

        // An absent host and an absent port both become empty text here, which is how the URL
        // API's getters show them.
        std::string hostname(url->host().value_or(""));
        std::string port = url->port() ? std::to_string(*url->port()) : "";
        // Gathers all differing fields of one entry, so that they are reported together in a
        // single failure.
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
        // The colon appears only with a port, so example.com with 8080 gives example.com:8080,
        // while without a port the host equals the hostname.
        check("host", port.empty() ? hostname : hostname + ":" + port);
        check("pathname", std::string(url->path()));
        check("search", optional_text(url->query(), "?"));
        check("hash", optional_text(url->fragment(), "#"));
        // Only some entries state an origin, and check would throw for a field that is missing.
        if (entry.contains("origin"))
            check("origin", url->origin().serialize());
        if (!mismatches.empty())
            ADD_FAILURE() << href << " (input \"" << entry.at("input").get<std::string>() << "\"):" << mismatches;
    }
}

struct RefusedCase {
    const char* name;
    std::string text;

    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << testing::PrintToString(c.text); }
};

class UrlRefused : public testing::TestWithParam<RefusedCase> { };

TEST_P(UrlRefused, RefusesTextThatIsNotAnAbsoluteUrl)
{
    auto url = Url::parse(GetParam().text);
    // The message is built only if the assertion fails, which is when there is a URL to print.
    // Past this line an error is certain to be present, so the next line may read it.
    ASSERT_FALSE(url) << "read as " << url->href();
    EXPECT_NE(url.error().description.find("is not an absolute URL"), std::string::npos) << url.error().description;
}

// 65536 is one more than the largest port, 65535. The trailing newline and tab and the empty port
// are refused here although the URL Standard's own parser accepts them in its input, so this
// parser takes less than a browser's address handling does.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlRefused,
    testing::Values(RefusedCase { "empty", "" }, RefusedCase { "a_host_alone", "staff.kavetta.com" },
                    RefusedCase { "a_path_alone", "/index.html" }, RefusedCase { "a_query_alone", "?moved=1" },
                    RefusedCase { "an_empty_scheme", ":no-scheme" },
                    RefusedCase { "a_scheme_starting_with_a_digit", "1https://staff.kavetta.com/" },
                    RefusedCase { "an_underscore_in_the_scheme", "ht_tp://staff.kavetta.com/" },
                    RefusedCase { "a_trailing_newline", "https://staff.kavetta.com/\n" },
                    RefusedCase { "a_trailing_tab", "https://staff.kavetta.com/\t" },
                    RefusedCase { "a_trailing_delete", "https://staff.kavetta.com/\x7f" },
                    RefusedCase { "an_unclosed_ipv6_host", "https://[::1/" },
                    RefusedCase { "text_after_an_ipv6_host", "https://[::1]x/" },
                    RefusedCase { "an_empty_port", "https://staff.kavetta.com:/" },
                    RefusedCase { "a_port_too_large", "https://staff.kavetta.com:65536/" },
                    RefusedCase { "a_negative_port", "https://staff.kavetta.com:-1/" },
                    RefusedCase { "a_letter_in_the_port", "https://staff.kavetta.com:44a/" }),
    fake::CaseName {});

struct OriginCase {
    const char* name;
    const char* a;
    const char* b;
    bool same;

    friend void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.a << " vs " << c.b; }
};

class UrlOrigin : public testing::TestWithParam<OriginCase> { };

TEST_P(UrlOrigin, ComparesOriginsAsTheUrlStandardDoes)
{
    auto a = Url::parse(GetParam().a);
    auto b = Url::parse(GetParam().b);
    // Both must have parsed before either origin is read.
    ASSERT_TRUE(a && b) << "did not read";
    EXPECT_EQ(a->origin() == b->origin(), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlOrigin,
    testing::Values(
        OriginCase { "path_query_and_fragment_aside", "https://staff.kavetta.com/",
                     "https://staff.kavetta.com/a/b?c=d#e", true },
        OriginCase { "default_port_written", "https://staff.kavetta.com/", "https://staff.kavetta.com:443/", true },
        OriginCase { "another_port", "https://staff.kavetta.com/", "https://staff.kavetta.com:8443/", false },
        OriginCase { "another_scheme", "https://staff.kavetta.com/", "http://staff.kavetta.com/", false },
        OriginCase { "a_socket_scheme", "https://staff.kavetta.com/", "wss://staff.kavetta.com/", false },
        OriginCase { "a_sub_domain", "https://staff.kavetta.com/", "https://www.staff.kavetta.com/", false },
        OriginCase { "http_default_port", "http://staff.kavetta.com/", "http://staff.kavetta.com:80/", true },
        OriginCase { "ftp_default_port", "ftp://files.example/", "ftp://files.example:21/", true },
        OriginCase { "ipv6_written_two_ways", "https://[::1]/", "https://[0:0::1]/", true },
        OriginCase { "ipv4_mapped_ipv6_is_another_host", "https://[::ffff:7f00:1]/", "https://127.0.0.1/", false },
        OriginCase { "ipv4_with_its_default_port", "https://127.0.0.1/", "https://127.0.0.1:443/x", true },
        OriginCase { "another_ipv4_address", "https://127.0.0.1/", "https://127.0.0.2/", false },
        OriginCase { "a_blob_of_the_site", "blob:https://staff.kavetta.com/7e1c", "https://staff.kavetta.com/", true },
        OriginCase { "a_blob_with_the_default_port", "blob:https://staff.kavetta.com:443/7e1c",
                     "https://staff.kavetta.com/", true },
        OriginCase { "a_blob_of_ftp_is_opaque", "blob:ftp://staff.kavetta.com/7e1c", "ftp://staff.kavetta.com/",
                     false },
        OriginCase { "a_blob_of_a_blob_is_opaque", "blob:blob:https://staff.kavetta.com/7e1c",
                     "https://staff.kavetta.com/", false },
        OriginCase { "a_blob_of_a_file_is_opaque", "blob:file:///tmp/x", "blob:file:///tmp/x", false },
        OriginCase { "a_blob_of_no_url_is_opaque", "blob:d3958f5c-0777-0845", "blob:d3958f5c-0777-0845", false },
        OriginCase { "data_is_opaque", "data:text/plain,x", "data:text/plain,x", false },
        OriginCase { "about_blank_is_opaque", "about:blank", "about:blank", false },
        OriginCase { "the_private_scheme_is_opaque", "app://localhost/index.html", "app://localhost/index.html",
                     false },
        OriginCase { "a_file_is_opaque", "file:///etc/passwd", "file:///etc/passwd", false }),
    fake::CaseName {});

struct FormDecodingCase {
    const char* name;
    std::string text;
    // A std::string rather than a character pointer, so that an expected NUL byte counts as
    // content instead of ending the text.
    std::string decoded;

    friend void PrintTo(const FormDecodingCase& c, std::ostream* os) { *os << testing::PrintToString(c.text); }
};

class UrlFormDecoding : public testing::TestWithParam<FormDecodingCase> { };

TEST_P(UrlFormDecoding, DecodesFormUrlencodedText)
{
    EXPECT_EQ(form_urlencoded_decode(GetParam().text), GetParam().decoded);
}

// In %%31 the first percent sign is not followed by two hex digits, so it stays and %31 then gives
// 1. The plus from %2B is not turned into a space, so plus signs must be replaced before escapes
// are decoded. Invalid UTF-8 is replaced after decoding: %80x%00%FE becomes the bytes 80, x, 00
// and FE, of which the first and last turn into U+FFFD while the NUL is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlFormDecoding,
    testing::Values(
        FormDecodingCase { "plain", "moved", "moved" }, FormDecodingCase { "a_plus", "a+b", "a b" },
        FormDecodingCase { "an_escape", "%31", "1" }, FormDecodingCase { "escapes_in_either_case", "%4d%4F", "MO" },
        FormDecodingCase { "an_escaped_plus", "1%2B", "1+" }, FormDecodingCase { "a_lone_percent", "%", "%" },
        FormDecodingCase { "one_hex_digit", "%4", "%4" }, FormDecodingCase { "not_hex", "%zz", "%zz" },
        FormDecodingCase { "a_percent_before_an_escape", "%%31", "%1" },
        FormDecodingCase { "utf8", "%C3%A9", "\u00e9" }, FormDecodingCase { "a_byte_that_is_no_utf8", "%FF", "\uFFFD" },
        FormDecodingCase { "a_cut_utf8_sequence", "a%C3", "a\uFFFD" },
        FormDecodingCase { "a_nul", "%00", std::string(1, '\0') },
        FormDecodingCase { "bad_bytes_around_a_nul", "%80x%00%FE", std::string("\uFFFDx") + '\0' + "\uFFFD" }),
    fake::CaseName {});

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct QueryCase {
    const char* name;
    const char* query;
    // A list rather than a map, so the comparison covers the order of the pairs and would allow a
    // repeated name.
    Pairs pairs;

    friend void PrintTo(const QueryCase& c, std::ostream* os) { *os << '"' << c.query << '"'; }
};

class UrlQuery : public testing::TestWithParam<QueryCase> { };

TEST_P(UrlQuery, SplitsAQueryIntoPairsInOrder)
{
    EXPECT_EQ(form_urlencoded_parse(GetParam().query), GetParam().pairs);
}

// Splitting comes before decoding: a%26b=c%3Dd is one pair, a&b with c=d, whereas decoding first
// would cut it at the wrong places. Only the first equals sign separates, so moved=1=2 has the
// value 1=2. An empty piece between ampersands is dropped, but =1 is kept with an empty name, and
// a name without an equals sign gets an empty value.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlQuery,
    testing::Values(QueryCase { "empty", "", {} }, QueryCase { "separators_only", "&&&", {} },
                    QueryCase { "a_name_alone", "moved", { { "moved", "" } } },
                    QueryCase { "an_empty_value", "moved=", { { "moved", "" } } },
                    QueryCase { "an_empty_name", "=1", { { "", "1" } } },
                    QueryCase { "an_empty_pair_between", "a=2&&moved=1", { { "a", "2" }, { "moved", "1" } } },
                    QueryCase { "an_equals_sign_in_the_value", "moved=1=2", { { "moved", "1=2" } } },
                    QueryCase {
                        "escapes_and_plus_signs", "mo%76ed=%31&x+y=a+b", { { "moved", "1" }, { "x y", "a b" } } },
                    QueryCase { "escaped_separators", "a%26b=c%3Dd", { { "a&b", "c=d" } } }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::base
