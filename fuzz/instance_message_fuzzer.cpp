// Feeds arbitrary bytes to the running copy's instance message parser, as any local process of the same user
// could. A parsed message rebuilt from its pieces must parse to the same message.
#include "app/instance_message.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view message(reinterpret_cast<const char*>(data), size);
    auto received = kavetta::app::parse_instance_message(message);
    // A directory may hold single zero bytes, which a sender never produces; rebuilding would turn them
    // into replacement characters, so such messages have no round trip to check.
    if (!received || received->cwd.find('\0') != std::string::npos)
        return 0;
    if (kavetta::app::parse_instance_message(kavetta::app::build_instance_message(received->cwd, received->args))
        != received)
        std::abort();
    return 0;
}
