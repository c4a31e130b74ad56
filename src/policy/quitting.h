#pragma once

#include "platform/application_shell.h"

#include <optional>

namespace kavetta::policy {

// What the user's quit (the menu's Quit, its key, closing the last window) asks first: while downloads
// are running, whether to quit and lose them, with their number, and staying as the answer given by
// Return and Escape; none while none runs, when the run ends at once. The open question is asked again
// as downloads end and start, so that the last one to end lets the quit go ahead. The system's quit
// (logout, SIGTERM) asks nothing.
std::optional<platform::QuitQuestion> quit_question(unsigned running_downloads);

} // namespace kavetta::policy
