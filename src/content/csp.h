#pragma once

#include "content/assets.h"

#include <span>
#include <string>
#include <string_view>

namespace kavetta::content {

// Whether the hash sources of one kind are added to their directive.
enum class HashMerge {
    KeepPolicy,
    Merge,
};

struct PolicyMerging {
    HashMerge scripts;
    HashMerge styles;
};

// The "Content-Security-Policy" value of a local HTML page: the policy text with the page's script hashes
// merged into "script-src" and its style hashes into "style-src", each in the given order.
std::string build_policy(std::string_view policy_text, std::span<const HashSource> hashes, PolicyMerging merging);

} // namespace kavetta::content
