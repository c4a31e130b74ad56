/*
 * Checks how locale names become the list of languages for spelling. Encodings and modifiers are
 * cut off, C, POSIX and names not shaped like a language are dropped, and the site's own ar, en_US
 * and en_GB follow unless already listed.
 */
#include "policy/spelling.h"

#include "fake/case_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kavetta::policy {
namespace {

struct SpellingCase {
    std::string_view name;
    std::vector<std::string> locale_names;
    std::vector<std::string> languages;

    friend void PrintTo(const SpellingCase& c, std::ostream* os) { *os << testing::PrintToString(c.locale_names); }
};

class SpellingLanguages : public testing::TestWithParam<SpellingCase> { };

TEST_P(SpellingLanguages, AreTheLocalesThenTheSites)
{
    EXPECT_EQ(spelling_languages(GetParam().locale_names), GetParam().languages);
}

// In the german row, de_DE.UTF-8 and de_DE both shorten to de_DE, which is kept once at its first
// place. In site_language_once, en_US stays in front and only ar and en_GB are appended.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpellingLanguages,
    testing::Values(
        SpellingCase { "c_locale", { "C.UTF-8", "C" }, { "ar", "en_US", "en_GB" } },
        SpellingCase { "nothing_known", {}, { "ar", "en_US", "en_GB" } },
        SpellingCase {
            "german", { "de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C" }, { "de_DE", "de", "ar", "en_US", "en_GB" } },
        SpellingCase { "site_language_once", { "en_US.UTF-8", "en_US", "en", "C" }, { "en_US", "en", "ar", "en_GB" } },
        SpellingCase {
            "modifier_left_out", { "sr_RS@latin", "sr_RS", "sr", "POSIX" }, { "sr_RS", "sr", "ar", "en_US", "en_GB" } },
        SpellingCase { "no_language_name", { "../../etc", "de DE", "" }, { "ar", "en_US", "en_GB" } }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::policy
