#pragma once

#include <string>
#include <string_view>

namespace kavetta::base {

// The text with every byte sequence that is not valid UTF-8 replaced by U+FFFD. NUL bytes are valid
// UTF-8 and are kept.
std::string make_valid_utf8(std::string_view text);

} // namespace kavetta::base
