#include "content/assets.h"

#include "content/asset_hash.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace kavetta::content {

const AssetEntry* AssetTable::find(std::string_view key) const
{
    if (slots.empty() || key.empty())
        return nullptr;
    const AssetEntry& entry = slots[asset_slot(key, seed, static_cast<std::uint32_t>(slots.size()))];
    return entry.key == key ? &entry : nullptr;
}

std::optional<std::string> AssetTable::read(std::string_view key) const
{
    const AssetEntry* entry = find(key);
    if (!entry)
        return std::nullopt;
    return brotli_decompress(entry->compressed);
}

std::vector<HashSource> AssetTable::hashes_for(std::string_view key) const
{
    std::vector<HashSource> hashes(global_hashes.begin(), global_hashes.end());
    if (const AssetEntry* entry = find(key))
        hashes.insert(hashes.end(), entry->page_hashes.begin(), entry->page_hashes.end());
    return hashes;
}

std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> compressed)
{
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder)
        return std::nullopt;

    // The local files are small, so the output starts at the compressed size and doubles when it runs out;
    // a text file rarely needs more than two or three rounds.
    std::string output(std::max<std::size_t>(compressed.size(), 64), '\0');
    std::size_t available_in = compressed.size();
    const std::uint8_t* next_in = compressed.data();
    std::size_t written = 0;
    while (true) {
        std::size_t available_out = output.size() - written;
        auto* next_out = reinterpret_cast<std::uint8_t*>(output.data() + written);
        BrotliDecoderResult result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                                   &available_out, &next_out, nullptr);
        written = output.size() - available_out;
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            // Bytes after the end of the stream mean the entry is not what the build stored.
            if (available_in != 0)
                return std::nullopt;
            output.resize(written);
            return output;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT: output.resize(output.size() * 2); break;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            // All input was handed over at once, so a stream that wants more is truncated.
        case BROTLI_DECODER_RESULT_ERROR: return std::nullopt;
        }
    }
}

} // namespace kavetta::content
