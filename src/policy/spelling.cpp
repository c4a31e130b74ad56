/*
 * Turns locale names into dictionary names, the locale's first and the site's after them, without
 * repeats.
 */
#include "policy/spelling.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kavetta::policy {

namespace {

constexpr std::array<std::string_view, 3> site_languages { "ar", "en_US", "en_GB" };

void add_once(std::vector<std::string>& languages, std::string_view language)
{
    if (std::find(languages.begin(), languages.end(), language) == languages.end())
        languages.emplace_back(language);
}

} // namespace

// Given "de_DE.UTF-8", "de_DE", "de" and "C", the result is de_DE, de, ar, en_US, en_GB. With no
// usable name it still holds the last three.
std::vector<std::string> spelling_languages(const std::vector<std::string>& locale_names)
{
    std::vector<std::string> languages;
    for (std::string_view name : locale_names) {
        if (name.empty() || name == "C" || name == "POSIX" || name.find_first_of(".@") != std::string_view::npos)
            continue;
        // A dictionary is named by letters and "_" only; anything else is no language name.
        if (!std::all_of(name.begin(), name.end(),
                         [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }))
            continue;
        add_once(languages, name);
    }
    // Added last so that the user's languages lead; an en_GB from the locale keeps its earlier
    // place.
    for (std::string_view language : site_languages)
        add_once(languages, language);
    return languages;
}

} // namespace kavetta::policy
