// Builds the policy header of a local page from arbitrary policy text and hash lists. The input's first
// byte chooses which kinds of hash are merged (bit 0 scripts, bit 1 styles); the rest is the policy text
// up to the first newline, then one hash source a line, whose first byte names its kind (odd: script,
// even: style). Whatever the input, the header names each directive once, never holds an empty part, and
// carries every merged hash in order after "'self'" in its directive, and reads back as itself.
#include "content/csp.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

using kavetta::content::HashKind;
using kavetta::content::HashMerge;
using kavetta::content::HashSource;

std::vector<std::string_view> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string_view> parts;
    while (true) {
        std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + separator.size());
    }
}

// A hash source that a policy can hold as one word: not empty, and free of the separators and of the
// white space that is trimmed from the ends of a directive.
bool is_word(std::string_view source)
{
    return !source.empty() && source.find_first_of(" \t\n\f\r;") == std::string_view::npos;
}

// Checks that the directive of the given name holds "'self'" and then the hashes of its kind in order.
void check_merged(const std::vector<std::vector<std::string_view>>& directives, std::string_view name,
                  const std::vector<HashSource>& hashes, HashKind kind)
{
    std::vector<std::string_view> expected;
    for (const HashSource& hash : hashes) {
        if (hash.kind == kind)
            expected.push_back(hash.source);
    }
    if (expected.empty())
        return;
    auto directive = std::find_if(directives.begin(), directives.end(),
                                  [&](const auto& words) { return words.front() == name; });
    check(directive != directives.end() && directive->size() > expected.size());
    check(
        std::equal(expected.begin(), expected.end(), directive->end() - static_cast<std::ptrdiff_t>(expected.size())));
    check(std::find(directive->begin() + 1, directive->end() - static_cast<std::ptrdiff_t>(expected.size()), "'self'")
          != directive->end() - static_cast<std::ptrdiff_t>(expected.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const kavetta::content::PolicyMerging merging {
        (data[0] & 1) ? HashMerge::Merge : HashMerge::KeepPolicy,
        (data[0] & 2) ? HashMerge::Merge : HashMerge::KeepPolicy,
    };
    std::vector<std::string_view> lines = split(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1),
                                                "\n");
    const std::string_view policy_text = lines.front();
    std::vector<HashSource> hashes;
    for (auto line = lines.begin() + 1; line != lines.end(); ++line) {
        if (!line->empty())
            hashes.push_back({ (line->front() & 1) ? HashKind::Script : HashKind::Style, line->substr(1) });
    }

    const std::string header = kavetta::content::build_policy(policy_text, hashes, merging);
    // A hash source with a separator in it would make the header unreadable by word; such sources never
    // come from the build, so only building them is exercised.
    if (header.empty()
        || !std::all_of(hashes.begin(), hashes.end(), [](const HashSource& hash) { return is_word(hash.source); }))
        return 0;

    std::vector<std::vector<std::string_view>> directives;
    std::set<std::string_view> names;
    for (std::string_view part : split(header, "; ")) {
        directives.push_back(split(part, " "));
        check(std::none_of(directives.back().begin(), directives.back().end(),
                           [](std::string_view word) { return word.empty(); }));
        check(names.insert(directives.back().front()).second);
    }
    if (merging.scripts == HashMerge::Merge)
        check_merged(directives, "script-src", hashes, HashKind::Script);
    if (merging.styles == HashMerge::Merge)
        check_merged(directives, "style-src", hashes, HashKind::Style);
    check(kavetta::content::build_policy(header, {}, merging) == header);
    return 0;
}
