// Feeds arbitrary bytes to the running copy's hand-over parser, as any local process of the same user
// could. A parsed hand-over rebuilt into a message must parse to the same hand-over.
#include "app/single_instance.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view message(reinterpret_cast<const char*>(data), size);
    auto handover = kavetta::parse_handover_message(message);
    // A directory may hold single zero bytes, which a sender never produces; rebuilding would turn them
    // into replacement characters, so such hand-overs have no round trip to check.
    if (!handover || handover->cwd.find('\0') != std::string::npos)
        return 0;
    if (kavetta::parse_handover_message(kavetta::build_handover_message(handover->cwd, handover->args)) != handover)
        std::abort();
    return 0;
}
