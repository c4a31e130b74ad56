/*
 * Turns a policy text into a header value, adding hash sources on the way. The text is parsed into
 * an ordered list of directives, the merge steps edit that list in place, and build_policy writes
 * it back with uniform separators. Directives keep the order in which their names first appear,
 * and ones that merging creates go at the end.
 */
#include "content/csp.h"

#include <algorithm>
#include <vector>

namespace kavetta::content {

namespace {

struct Directive {
    std::string name;
    std::vector<std::string> sources;
};

std::string_view trim(std::string_view text)
{
    constexpr std::string_view whitespace = " \t\n\f\r";
    auto begin = text.find_first_not_of(whitespace);
    if (begin == std::string_view::npos)
        return {};
    auto end = text.find_last_not_of(whitespace);
    // The end found is the index of the last kept character, hence the + 1: for " a b " begin is 1
    // and end is 3, so three characters stay. The second search cannot fail once the first has
    // found something.
    return text.substr(begin, end - begin + 1);
}

// Splits at single spaces. Empty words, which two spaces in a row would make, are dropped: a policy has no
// empty source, and writing one back would leave a double space in the header.
std::vector<std::string> words(std::string_view part)
{
    std::vector<std::string> result;
    while (!part.empty()) {
        auto space = part.find(' ');
        auto word = part.substr(0, space);
        if (!word.empty())
            result.emplace_back(word);
        if (space == std::string_view::npos)
            break;
        part.remove_prefix(space + 1);
    }
    return result;
}

// A later directive of a name replaces the sources of an earlier one and keeps its place. Empty parts, such
// as the one after a trailing ";", name no directive and are skipped.
std::vector<Directive> parse_policy(std::string_view text)
{
    std::vector<Directive> directives;
    while (true) {
        auto semicolon = text.find(';');
        std::vector<std::string> part = words(trim(text.substr(0, semicolon)));
        if (!part.empty()) {
            // The first word is the name and the rest, possibly none, are the sources. The part is
            // not empty here, so begin() + 1 is a valid position.
            Directive directive { std::move(part.front()),
                                  { std::make_move_iterator(part.begin() + 1), std::make_move_iterator(part.end()) } };
            auto same = std::find_if(directives.begin(), directives.end(),
                                     [&](const Directive& d) { return d.name == directive.name; });
            if (same != directives.end())
                same->sources = std::move(directive.sources);
            else
                directives.push_back(std::move(directive));
        }
        if (semicolon == std::string_view::npos)
            break;
        text.remove_prefix(semicolon + 1);
    }
    return directives;
}

void merge_hashes(std::vector<Directive>& directives, std::string_view name, std::span<const HashSource> hashes,
                  HashKind kind)
{
    std::vector<std::string_view> selected;
    for (const HashSource& hash : hashes) {
        if (hash.kind == kind)
            selected.push_back(hash.source);
    }
    // Without a hash of this kind the directive stays as written and none is created, so a policy
    // that relies on default-src goes on doing so.
    if (selected.empty())
        return;

    auto found = std::find_if(directives.begin(), directives.end(), [&](const Directive& d) { return d.name == name; });
    Directive& directive = found != directives.end() ? *found
                                                     : directives.emplace_back(Directive { std::string(name), {} });
    // A script-src or style-src replaces the default-src fallback for its kind, so a new directive
    // holding only hashes would shut out files from the page's own origin.
    if (std::find(directive.sources.begin(), directive.sources.end(), "'self'") == directive.sources.end())
        directive.sources.emplace_back("'self'");
    directive.sources.insert(directive.sources.end(), selected.begin(), selected.end());
}

} // namespace

std::string build_policy(std::string_view policy_text, std::span<const HashSource> hashes, PolicyMerging merging)
{
    std::vector<Directive> directives = parse_policy(policy_text);
    // With one script hash H, "default-src 'self'; img-src *;" becomes "default-src 'self';
    // img-src *; script-src 'self' H".
    if (merging.scripts == HashMerge::Merge)
        merge_hashes(directives, "script-src", hashes, HashKind::Script);
    if (merging.styles == HashMerge::Merge)
        merge_hashes(directives, "style-src", hashes, HashKind::Style);

    std::string header;
    for (const Directive& directive : directives) {
        if (!header.empty())
            header += "; ";
        header += directive.name;
        for (const std::string& source : directive.sources) {
            header += ' ';
            header += source;
        }
    }
    return header;
}

} // namespace kavetta::content
