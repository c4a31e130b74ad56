/*
 * Declares the one settings object that settings.cpp fills in.
 */
#pragma once

#include "platform/app_settings.h"

namespace kavetta {

extern const AppSettings app_settings;

} // namespace kavetta
