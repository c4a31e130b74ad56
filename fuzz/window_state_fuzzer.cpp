// Feeds arbitrary bytes to the window-state file reader. Whatever it accepts must survive a round trip
// through the writer unchanged, since the file is read back at the next start.
#include "persistence/window_state.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto states = kavetta::persistence::parse_window_states(text)) {
        if (kavetta::persistence::parse_window_states(kavetta::persistence::serialize_window_states(*states)) != states)
            std::abort();
    }
    return 0;
}
