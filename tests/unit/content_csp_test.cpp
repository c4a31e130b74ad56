/*
 * Checks how build_policy turns a configured Content-Security-Policy and a list of hashes into the
 * header text. The table pairs a policy, hashes and a merging choice with the exact text expected,
 * so it fixes the order of directives and sources and the spacing as well as the content. The
 * script and style helpers only keep the table short.
 */
#include "content/csp.h"

#include "fake/case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavetta::content {
namespace {

// Names both script-src and style-src, so hashes join directives that are already there and none
// has to be created.
constexpr std::string_view loader_policy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:";
constexpr PolicyMerging merge_both { HashMerge::Merge, HashMerge::Merge };

// The order of hashes counts within a kind, as that is the order they appear in the header. The
// merging choice lists scripts first, then styles.
struct PolicyCase {
    std::string_view name;
    std::string_view policy;
    std::vector<HashSource> hashes;
    PolicyMerging merging;
    std::string_view expected;

    // Prints all the inputs, since the same policy occurs in several cases and would not tell them
    // apart in a failure.
    friend void PrintTo(const PolicyCase& c, std::ostream* os)
    {
        *os << testing::PrintToString(c.policy) << " with";
        for (const HashSource& hash : c.hashes)
            *os << (hash.kind == HashKind::Script ? " script " : " style ") << hash.source;
        *os << (c.merging.scripts == HashMerge::Merge ? ", scripts merged" : ", scripts kept")
            << (c.merging.styles == HashMerge::Merge ? ", styles merged" : ", styles kept");
    }
};

HashSource script(std::string_view source)
{
    return { HashKind::Script, source };
}
HashSource style(std::string_view source)
{
    return { HashKind::Style, source };
}

class ContentSecurityPolicy : public testing::TestWithParam<PolicyCase> { };

// Compares the whole text, so even a changed space or a moved directive fails.
TEST_P(ContentSecurityPolicy, BuildsTheHeader)
{
    const PolicyCase& c = GetParam();
    EXPECT_EQ(build_policy(c.policy, c.hashes, c.merging), c.expected);
}

// Hashes go to the end of their directive, after 'self', which is added if it is missing anywhere
// in the list. A missing directive is created behind the existing ones, scripts before styles. A
// later duplicate replaces the sources but keeps the first one's place: "script-src a; img-src b;
// script-src c" becomes script-src with c, then img-src b. Names match by exact case, so
// "Script-Src" stays and a new script-src follows it. With KeepPolicy a directive is neither
// extended nor created. Without hashes the text is still tidied: extra spaces, tabs and empty
// parts go.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentSecurityPolicy,
    testing::Values(
        PolicyCase { "loader_page",
                     loader_policy,
                     { script("'sha256-L'") },
                     merge_both,
                     "default-src 'self'; script-src 'self' 'sha256-L'; style-src 'self'; img-src 'self' data:" },
        PolicyCase { "no_hashes_keeps_the_text", loader_policy, {}, merge_both, loader_policy },
        PolicyCase { "absent_directive_is_created_with_self",
                     "default-src 'none'",
                     { script("'sha256-A'") },
                     merge_both,
                     "default-src 'none'; script-src 'self' 'sha256-A'" },
        PolicyCase { "self_is_added_when_missing",
                     "script-src https://cdn.example",
                     { script("'sha256-A'") },
                     merge_both,
                     "script-src https://cdn.example 'self' 'sha256-A'" },
        PolicyCase { "self_anywhere_in_the_list_counts",
                     "script-src https://a 'self'",
                     { script("'sha256-A'") },
                     merge_both,
                     "script-src https://a 'self' 'sha256-A'" },
        PolicyCase { "later_duplicate_replaces_earlier",
                     "script-src a; img-src b; script-src c",
                     { script("'sha256-A'") },
                     merge_both,
                     "script-src c 'self' 'sha256-A'; img-src b" },
        PolicyCase { "later_duplicate_without_hashes", "img-src a; img-src", {}, merge_both, "img-src" },
        PolicyCase { "kinds_go_to_their_directives_in_order",
                     "style-src 'self'",
                     { script("'sha256-1'"), style("'sha256-2'"), script("'sha256-3'"), style("'sha256-4'") },
                     merge_both,
                     "style-src 'self' 'sha256-2' 'sha256-4'; script-src 'self' 'sha256-1' 'sha256-3'" },
        PolicyCase { "only_style_hashes_leave_script_src_alone",
                     loader_policy,
                     { style("'sha256-S'") },
                     merge_both,
                     "default-src 'self'; script-src 'self'; style-src 'self' 'sha256-S'; img-src 'self' data:" },
        PolicyCase { "merging_off_for_scripts",
                     loader_policy,
                     { script("'sha256-A'"), style("'sha256-S'") },
                     { HashMerge::KeepPolicy, HashMerge::Merge },
                     "default-src 'self'; script-src 'self'; style-src 'self' 'sha256-S'; img-src 'self' data:" },
        PolicyCase { "merging_off_for_both",
                     "default-src 'none'",
                     { script("'sha256-A'"), style("'sha256-S'") },
                     { HashMerge::KeepPolicy, HashMerge::KeepPolicy },
                     "default-src 'none'" },
        PolicyCase { "stray_whitespace_and_empty_parts",
                     "  default-src  'self' ;; ;\tscript-src 'self'  ;",
                     {},
                     merge_both,
                     "default-src 'self'; script-src 'self'" },
        PolicyCase { "empty_policy_with_hashes",
                     "",
                     { script("'sha256-A'"), style("'sha256-S'") },
                     merge_both,
                     "script-src 'self' 'sha256-A'; style-src 'self' 'sha256-S'" },
        PolicyCase { "empty_policy_without_hashes", "", {}, merge_both, "" },
        PolicyCase { "names_are_compared_exactly",
                     "Script-Src 'none'",
                     { script("'sha256-A'") },
                     merge_both,
                     "Script-Src 'none'; script-src 'self' 'sha256-A'" }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::content
