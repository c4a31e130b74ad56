#pragma once

#include "base/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavetta::base {

// The origin of a URL: a (scheme, host, port) tuple, or opaque. An opaque origin equals no origin, not
// even itself; tuple origins compare domain hosts as text and IP hosts by value.
class Origin {
public:
    static Origin opaque() { return Origin {}; }
    static Origin tuple(std::string scheme, std::string host, std::uint16_t port);

    bool is_opaque() const { return m_opaque; }
    const std::string& scheme() const { return m_scheme; }
    const std::string& host() const { return m_host; }
    std::uint16_t port() const { return m_port; }
    // The serialization: scheme "://" host, then ":" port unless it is the scheme's default; "null" if opaque.
    std::string serialize() const;

    friend bool operator==(const Origin& a, const Origin& b);

private:
    bool m_opaque = true;
    std::string m_scheme;
    std::string m_host;
    std::uint16_t m_port = 0;
};

// An absolute URL in the serialized form that a WHATWG URL parser produces (the form in which the web
// view hands URLs over). This reads that form; it does not normalise other spellings.
class Url {
public:
    static Result<Url> parse(std::string_view serialized);

    const std::string& href() const { return m_href; }
    std::string_view scheme() const;              // without the ":"
    std::optional<std::string_view> host() const; // as serialized; IPv6 in brackets; absent without host
    std::optional<std::uint16_t> port() const;    // the explicit port, absent when default or none
    std::string_view path() const;
    std::optional<std::string_view> query() const;    // without the "?"; absent when there is no "?"
    std::optional<std::string_view> fragment() const; // without the "#"; absent when there is no "#"
    Origin origin() const;

private:
    std::string m_href;
    // Offsets into m_href, filled by parse. The query and fragment offsets are those of their "?" and
    // "#" delimiters, npos when the URL has none.
    std::size_t m_scheme_end = 0;
    std::size_t m_host_begin = std::string::npos;
    std::size_t m_host_end = std::string::npos;
    std::optional<std::uint16_t> m_port;
    std::size_t m_path_begin = 0;
    std::size_t m_query_begin = std::string::npos;
    std::size_t m_fragment_begin = std::string::npos;
};

// "about:blank" as a URL, parsed once; the process stops with "about:blank is valid" should it not parse.
const Url& about_blank();

// The default port of a special scheme that has one (http, https, ws, wss, ftp).
std::optional<std::uint16_t> default_port(std::string_view scheme);

// WHATWG percent-decoding: "%" and two hexadecimal digits become that byte; any other "%" stays as it is.
// The bytes are not read as UTF-8.
std::string percent_decode(std::string_view text);

// Decodes application/x-www-form-urlencoded text: "+" is a space, "%" and two hexadecimal digits is that
// byte, and the bytes are read as UTF-8 with invalid sequences replaced by U+FFFD.
std::string form_urlencoded_decode(std::string_view text);

// The name-value pairs of a query in the order written: split at "&", empty pieces skipped, each piece
// split at its first "=" (a piece without one is all name), both halves decoded.
std::vector<std::pair<std::string, std::string>> form_urlencoded_parse(std::string_view query);

} // namespace kavetta::base
