#pragma once

#include "app/app.h"
#include "platform/shell.h"

#include <optional>
#include <string>

namespace kavetta::app {

// The one window builder, for the main window (no request) and for pop-up page windows.
base::Result<platform::Window*> build_window(App& app, const std::string& label, const std::string& site_text,
                                             std::optional<platform::NewWindowRequest> request);

// The set-up step: chooses the site and builds the main window "main".
base::Result<void> setup(App& app);

} // namespace kavetta::app
