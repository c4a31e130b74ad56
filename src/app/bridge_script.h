#pragma once

#include "app/settings.h"

#include <string>
#include <string_view>

namespace kavetta::app {

// The text as a double-quoted JavaScript string literal that evaluates to exactly that text.
std::string quoted_literal(std::string_view text);

// The initialization script that defines the page's read-only bridge object `kavettaDesktop`.
std::string bridge_script(std::string_view version_text, std::string_view site_text);

} // namespace kavetta::app
