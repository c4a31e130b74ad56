#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace kavetta::base {

// The text with the ASCII capitals A to Z made small; every other byte, UTF-8 included, is kept.
inline std::string ascii_lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

} // namespace kavetta::base
