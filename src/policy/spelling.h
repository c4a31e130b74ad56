#pragma once

#include <string>
#include <vector>

namespace kavetta::policy {

// The spelling dictionaries text fields are checked with: the languages of the user's locale, as GLib
// lists them (g_get_language_names: "de_DE.UTF-8", "de_DE", "de", "C"), then the site's own languages,
// Arabic and English. Encodings and modifiers are not part of a dictionary's name, and the C locale names
// no language.
std::vector<std::string> spelling_languages(const std::vector<std::string>& locale_names);

} // namespace kavetta::policy
