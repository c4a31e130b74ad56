#pragma once

#include "platform/app_settings.h"

#include <gtk/gtk.h>

namespace kavetta::platform::gtk {

// The toolkit's standard About dialog over `parent`: the product's name, version and description, and
// the windows' icon as its logo.
void show_about_dialog(GtkWindow* parent, const AppSettings& settings);

} // namespace kavetta::platform::gtk
