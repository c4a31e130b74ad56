#pragma once

#include "base/result.h"
#include "platform/menu.h"

#include <string_view>

namespace kavetta::menu {

// The application's menu bar as data: the application menu (titled with the product name), "File",
// "Edit", "View" and "Window", with the four application items "print", "reload", "back" and "forward"
// and the shell's standard items by role. Each platform's shell renders it in its own way.
base::Result<platform::Menu> build_app_menu(std::string_view product_name);

} // namespace kavetta::menu
