#pragma once

#include <string_view>

namespace kavetta::base {

// A failure that prevents start-up: the message goes to standard error and the process aborts, with no
// dialog and no further clean-up.
[[noreturn]] void fail_fatally(std::string_view message);

} // namespace kavetta::base
