#pragma once

#include "app/app.h"
#include "platform/shell.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace kavetta {

// The number of the next pop-up page window, shared by every window of the process. Numbers are taken
// with a fetch-and-add and never given back, so a label is never reused within a run.
extern std::atomic<std::uint64_t> page_counter;

// The site text of every pop-up page window's bridge object: the primary site address, whatever the
// opener's window uses.
std::string pop_up_site_text();

// Answers a page's request for a new window: a pop-up page window "page-N" for site, "about" and "blob"
// targets; every other target is handed to the system and refused.
platform::NewWindowResponse handle_new_window(App& app, platform::NewWindowRequest request);

} // namespace kavetta
