#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavetta::content {

// Whether a hash source allows a script or a stylesheet.
enum class HashKind {
    Script,
    Style,
};

// A hash source as it is written inside a policy: "'sha256-" + the Base64 of the digest + "'".
struct HashSource {
    HashKind kind;
    std::string_view source;
};

// One stored file: its key (a path beginning with "/"), its Brotli-compressed bytes and the hash sources
// that apply to that page alone. A slot with an empty key is vacant.
struct AssetEntry {
    std::string_view key;
    std::span<const std::uint8_t> compressed;
    std::span<const HashSource> page_hashes;
};

// The compiled-in table of local files. It is laid out by the build with a perfect hash: every stored key
// has a slot of its own, found by asset_slot(key, seed, slot count), so a lookup reads exactly one slot.
// The table is immutable and may be read from any thread.
struct AssetTable {
    std::uint32_t seed;
    std::span<const AssetEntry> slots;
    // Hash sources that apply to every local HTML page, before the page's own.
    std::span<const HashSource> global_hashes;

    // The entry stored under exactly this key (case-sensitive), or none.
    const AssetEntry* find(std::string_view key) const;
    // The decompressed bytes stored under the key; none when the key is not stored or its data does not
    // decompress, since a corrupt entry is as good as a missing one.
    std::optional<std::string> read(std::string_view key) const;
    // The hash sources that apply to the page stored under the key: the global ones, then the page's own.
    std::vector<HashSource> hashes_for(std::string_view key) const;
};

// Decompresses a complete Brotli stream; none when the data is not one.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> compressed);

// The table that the build made from the loader page's directory (or, in a test build, from another one).
const AssetTable& embedded_assets();

} // namespace kavetta::content
