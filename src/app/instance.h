#pragma once

#include "app/app.h"

#include <string>
#include <vector>

namespace kavetta::app {

// The second-instance callback: brings the main window to the front. The arguments and the working
// directory of the second launch are not used. Callable from any thread; the window requests are
// carried out on the main thread.
void bring_main_forward(App& app, const std::vector<std::string>& arguments, const std::string& working_directory);

} // namespace kavetta::app
