/*
 * Checks a serialized URL once, in Url::parse, and keeps offsets into the stored text, from which
 * the accessors cut their parts without scanning again. Those parts are views into the Url's own
 * string, so they must not outlive it. Url::origin builds a tuple or an opaque origin from the
 * accessors and default_port, and the equality operator compares the results. The decoding
 * functions at the end work on plain text and share no state with the rest.
 */
#include "base/url.h"

#include "base/fatal.h"
#include "base/utf8.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <charconv>
#include <glib.h>

namespace kavetta::base {

namespace {

bool is_scheme_char(char c)
{
    return g_ascii_isalnum(c) || c == '+' || c == '-' || c == '.';
}

Error not_a_url(std::string_view text, std::string_view why)
{
    return Error { "\"" + std::string(text) + "\" is not an absolute URL: " + std::string(why) };
}

// An IP address host read into its address family and bytes, for comparing by value; nothing for a
// domain. An IPv4 host and an IPv6 host never name the same host, even an IPv4-mapped one.
struct IpAddress {
    int family = 0;
    // An IPv4 address fills only the first four bytes; the others stay zero, so comparing all
    // sixteen is still right.
    std::array<unsigned char, 16> bytes {};
    bool operator==(const IpAddress&) const = default;
};

// Only a bracketed host is tried as IPv6, with the brackets removed because inet_pton does not
// take them. For IPv4, inet_pton reads just the four-part dotted form, so "127.1" gives nothing
// and is compared as text.
std::optional<IpAddress> ip_address(const std::string& host)
{
    IpAddress address;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        std::string inner = host.substr(1, host.size() - 2);
        address.family = AF_INET6;
        if (inet_pton(AF_INET6, inner.c_str(), address.bytes.data()) == 1)
            return address;
        return std::nullopt;
    }
    address.family = AF_INET;
    if (inet_pton(AF_INET, host.c_str(), address.bytes.data()) == 1)
        return address;
    return std::nullopt;
}

bool same_host(const std::string& a, const std::string& b)
{
    auto a_ip = ip_address(a);
    auto b_ip = ip_address(b);
    // Once one side is an address, the other must be one too: "[::1]" equals "[0:0:0:0:0:0:0:1]",
    // but no address equals a domain.
    if (a_ip || b_ip)
        return a_ip && b_ip && *a_ip == *b_ip;
    return a == b;
}

} // namespace

Origin Origin::tuple(std::string scheme, std::string host, std::uint16_t port)
{
    Origin origin;
    origin.m_opaque = false;
    origin.m_scheme = std::move(scheme);
    origin.m_host = std::move(host);
    origin.m_port = port;
    return origin;
}

std::string Origin::serialize() const
{
    if (m_opaque)
        return "null";
    std::string text = m_scheme + "://" + m_host;
    // A scheme without a default port gives an empty optional, which differs from every number, so
    // its port is written out.
    if (default_port(m_scheme) != m_port)
        text += ":" + std::to_string(m_port);
    return text;
}

bool operator==(const Origin& a, const Origin& b)
{
    if (a.m_opaque || b.m_opaque)
        return false;
    return a.m_scheme == b.m_scheme && a.m_port == b.m_port && same_host(a.m_host, b.m_host);
}

const Url& about_blank()
{
    static const Url blank = [] {
        auto url = Url::parse("about:blank");
        if (!url)
            fail_fatally("about:blank is valid");
        return std::move(url).value();
    }();
    return blank;
}

// Matches lower-case schemes only, the form a serialized URL has. Url::origin also relies on this
// list to decide which schemes get a tuple origin of their own.
std::optional<std::uint16_t> default_port(std::string_view scheme)
{
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return std::nullopt;
}

Result<Url> Url::parse(std::string_view serialized)
{
    // A URL parser strips or percent-encodes every control character, so text holding one did not come
    // from a parser.
    if (std::any_of(serialized.begin(), serialized.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return not_a_url(serialized, "it contains a control character");

    std::size_t colon = serialized.find(':');
    if (colon == std::string_view::npos)
        return not_a_url(serialized, "it has no scheme");
    std::string_view scheme = serialized.substr(0, colon);
    if (scheme.empty() || !g_ascii_isalpha(scheme.front())
        || !std::all_of(scheme.begin(), scheme.end(), is_scheme_char))
        return not_a_url(serialized, "its scheme is not a letter followed by letters, digits, \"+\", \"-\" or \".\"");

    Url url;
    url.m_href = std::string(serialized);
    // Offsets stay right when the Url is copied or moved, which views into its string might not.
    url.m_scheme_end = colon;
    std::string_view href = url.m_href;
    std::size_t position = colon + 1;

    if (href.substr(position, 2) == "//") {
        std::size_t authority_begin = position + 2;
        std::size_t authority_end = std::min(href.find_first_of("/?#", authority_begin), href.size());
        std::string_view authority = href.substr(authority_begin, authority_end - authority_begin);
        // A serialized user name or password has every "@" percent-encoded, so the last one ends them.
        std::size_t at = authority.rfind('@');
        std::size_t host_begin = at == std::string_view::npos ? authority_begin : authority_begin + at + 1;
        std::size_t host_end = authority_end;
        std::size_t port_colon = std::string_view::npos;
        // An IPv6 host has colons of its own, so a port is looked for only right after the closing
        // bracket.
        if (host_begin < authority_end && href[host_begin] == '[') {
            std::size_t bracket = href.find(']', host_begin);
            if (bracket == std::string_view::npos || bracket >= authority_end)
                return not_a_url(serialized, "its IPv6 host has no closing \"]\"");
            host_end = bracket + 1;
            if (host_end < authority_end) {
                if (href[host_end] != ':')
                    return not_a_url(serialized, "its IPv6 host is followed by something other than a port");
                port_colon = host_end;
            }
        } else {
            std::size_t found = href.find(':', host_begin);
            // The search runs over the whole text, so it may find a colon in the path or none at
            // all (npos); both fail this test.
            if (found < authority_end) {
                port_colon = found;
                host_end = found;
            }
        }
        if (port_colon != std::string_view::npos) {
            std::string_view digits = href.substr(port_colon + 1, authority_end - port_colon - 1);
            std::uint16_t port = 0;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
            // from_chars reports 65536 as out of range but stops quietly at the first non-digit,
            // so "80a" is caught only by the check on the end.
            if (digits.empty() || error != std::errc {} || end != digits.data() + digits.size())
                return not_a_url(serialized, "its port is not a number from 0 to 65535");
            url.m_port = port;
        }
        url.m_host_begin = host_begin;
        url.m_host_end = host_end;
        position = authority_end;
    } else if (href.substr(position, 4) == "/.//") {
        // A URL without a host whose path begins with an empty segment is serialized with "/." in front
        // of the path, so that the path is not read as a host; the "/." is no part of the path.
        position += 2;
    }

    url.m_path_begin = position;
    url.m_fragment_begin = href.find('#', position);
    std::size_t query = href.find('?', position);
    // A "?" after the "#" belongs to the fragment: "a:b#c?d" has no query. With neither delimiter
    // both offsets are npos, and the query stays absent.
    if (query < url.m_fragment_begin)
        url.m_query_begin = query;
    return url;
}

std::string_view Url::scheme() const
{
    return std::string_view(m_href).substr(0, m_scheme_end);
}

std::optional<std::string_view> Url::host() const
{
    if (m_host_begin == std::string::npos)
        return std::nullopt;
    return std::string_view(m_href).substr(m_host_begin, m_host_end - m_host_begin);
}

std::optional<std::uint16_t> Url::port() const
{
    return m_port;
}

std::string_view Url::path() const
{
    // npos is the largest value of its type, so an absent delimiter never wins the minimum.
    std::size_t end = std::min({ m_query_begin, m_fragment_begin, m_href.size() });
    return std::string_view(m_href).substr(m_path_begin, end - m_path_begin);
}

std::optional<std::string_view> Url::query() const
{
    if (m_query_begin == std::string::npos)
        return std::nullopt;
    std::size_t end = std::min(m_fragment_begin, m_href.size());
    return std::string_view(m_href).substr(m_query_begin + 1, end - m_query_begin - 1);
}

std::optional<std::string_view> Url::fragment() const
{
    if (m_fragment_begin == std::string::npos)
        return std::nullopt;
    return std::string_view(m_href).substr(m_fragment_begin + 1);
}

Origin Url::origin() const
{
    std::string_view own_scheme = scheme();
    if (auto port = default_port(own_scheme)) {
        if (!host())
            return Origin::opaque();
        return Origin::tuple(std::string(own_scheme), std::string(*host()), m_port.value_or(*port));
    }
    if (own_scheme == "blob") {
        auto inner = Url::parse(path());
        if (!inner)
            return Origin::opaque();
        std::string_view inner_scheme = inner->scheme();
        // A file URL's own origin is opaque, so of the three schemes only http and https give a tuple.
        if (inner_scheme == "http" || inner_scheme == "https" || inner_scheme == "file")
            return inner->origin();
    }
    return Origin::opaque();
}

std::string percent_decode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the "%", so a cut-off "%4" at the end is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = g_ascii_xdigit_value(text[i + 1]);
            int low = g_ascii_xdigit_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                // Together with the loop's own step this passes all three characters. The decoded
                // byte is not looked at again: "%2541" becomes "%41", not "A".
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

std::string form_urlencoded_decode(std::string_view text)
{
    std::string spaced(text);
    // Must come before percent-decoding, or a "+" written as "%2B" would become a space too:
    // "a+b%2Bc" gives "a b+c".
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    return make_valid_utf8(percent_decode(spaced));
}

std::vector<std::pair<std::string, std::string>> form_urlencoded_parse(std::string_view query)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t begin = 0;
    // begin may equal the size, as after the "&" in "a=1&"; that last piece is empty and skipped.
    // The next begin is then past the size and ends the loop.
    while (begin <= query.size()) {
        std::size_t end = std::min(query.find('&', begin), query.size());
        std::string_view piece = query.substr(begin, end - begin);
        if (!piece.empty()) {
            std::size_t equals = piece.find('=');
            std::string_view name = piece.substr(0, equals);
            std::string_view value = equals == std::string_view::npos ? std::string_view {} : piece.substr(equals + 1);
            // Decoding after the split keeps an encoded "&" or "=" inside its half: "a%3Db=c"
            // gives the name "a=b" and the value "c".
            pairs.emplace_back(form_urlencoded_decode(name), form_urlencoded_decode(value));
        }
        begin = end + 1;
    }
    return pairs;
}

} // namespace kavetta::base
