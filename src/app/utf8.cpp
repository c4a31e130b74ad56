#include "app/utf8.h"

#include <glib.h>

namespace kavetta {

std::string make_valid_utf8(std::string_view text)
{
    // GLib's repair treats a NUL byte as invalid, so the stretches between NUL bytes are repaired one by
    // one and the NUL bytes themselves kept.
    std::string valid_text;
    valid_text.reserve(text.size());
    while (true) {
        auto nul = text.find('\0');
        std::string_view stretch = text.substr(0, nul);
        if (!stretch.empty()) {
            g_autofree char* valid = g_utf8_make_valid(stretch.data(), static_cast<gssize>(stretch.size()));
            valid_text += valid;
        }
        if (nul == std::string_view::npos)
            return valid_text;
        valid_text += '\0';
        text.remove_prefix(nul + 1);
    }
}

} // namespace kavetta
