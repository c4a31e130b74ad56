#pragma once

#include "platform/app_settings.h"

namespace kavetta::app {

extern const platform::AppSettings app_settings;

// The folder of the program's translations, relative to the folder that holds the program: the same in
// the build tree and in an installation (share/locale beside bin/).
extern const char* const translations_from_program;

} // namespace kavetta::app
