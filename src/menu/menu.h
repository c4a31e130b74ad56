#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kavetta::menu {

// The shell's standard items; each brings its own label and shortcut.
enum class StandardRole {
    About,
    Services,
    Hide,
    HideOthers,
    ShowAll,
    Quit,
    CloseWindow,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    ToggleFullScreen,
    Minimize,
    Zoom,
};

struct ApplicationItem {
    std::string id;
    std::string label;
    bool enabled = true;
    // In the shell's accelerator syntax, for example "CmdOrCtrl+P".
    std::optional<std::string> accelerator;
};

struct StandardItem {
    StandardRole role;
};

struct Separator { };

using MenuEntry = std::variant<ApplicationItem, StandardItem, Separator>;

struct Submenu {
    std::string title;
    bool enabled = true;
    std::vector<MenuEntry> entries;
};

struct Menu {
    std::vector<Submenu> submenus;
};

} // namespace kavetta::menu
