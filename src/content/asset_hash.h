#pragma once

#include <cstdint>
#include <string_view>

namespace kavetta::content {

// The slot of a key in a compiled-in asset table. The build-time generator and the run-time lookup both
// call this one function, so a table can never be read with another hash than the one it was laid out with.
// It is FNV-1a over the key's bytes, started from a seed value and finished with a 32-bit avalanche step,
// so that nearby seeds spread keys differently; the generator searches for a seed that gives every key its
// own slot.
constexpr std::uint32_t asset_slot(std::string_view key, std::uint32_t seed, std::uint32_t slot_count)
{
    std::uint32_t hash = 2166136261u ^ seed;
    for (char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    hash ^= hash >> 16;
    hash *= 0x85ebca6bu;
    hash ^= hash >> 13;
    hash *= 0xc2b2ae35u;
    hash ^= hash >> 16;
    return slot_count == 0 ? 0 : hash % slot_count;
}

} // namespace kavetta::content
