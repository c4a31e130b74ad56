#pragma once

#include "app/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavetta {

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
    std::string_view scheme() const;                  // without the ":"
    std::optional<std::string_view> host() const;     // as serialized; IPv6 in brackets; absent without host
    std::optional<std::uint16_t> port() const;        // the explicit port, absent when default or none
    std::string_view path() const;
    std::optional<std::string_view> query() const;    // without the "?"; absent when there is no "?"
    std::optional<std::string_view> fragment() const; // without the "#"; absent when there is no "#"
    Origin origin() const;

private:
    std::string m_href;
    // Offsets into m_href, filled by parse.
    std::size_t m_scheme_end = 0;
    std::size_t m_host_begin = std::string::npos;
    std::size_t m_host_end = std::string::npos;
    std::optional<std::uint16_t> m_port;
    std::size_t m_path_begin = 0;
    std::size_t m_query_begin = std::string::npos;
    std::size_t m_fragment_begin = std::string::npos;
};

} // namespace kavetta
