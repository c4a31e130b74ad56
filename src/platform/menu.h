#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// The commands of the application's own items, which act on the focused window's web view.
enum class Command {
    Print,
    Reload,
    Back,
    Forward,
};

// The identifier an item carries for its command in the menu model, and the one a chosen item reports
// back: "print", "reload", "back" or "forward".
constexpr std::string_view command_id(Command command)
{
    switch (command) {
    case Command::Print: return "print";
    case Command::Reload: return "reload";
    case Command::Back: return "back";
    case Command::Forward: return "forward";
    }
    return {};
}

// The command an identifier names, matched byte for byte and as a whole; none for any other text.
constexpr std::optional<Command> command_for_id(std::string_view id)
{
    for (Command command : std::array { Command::Print, Command::Reload, Command::Back, Command::Forward }) {
        if (command_id(command) == id)
            return command;
    }
    return std::nullopt;
}

struct ApplicationItem {
    // One of the command identifiers above for the application's own menu.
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

// The entries of a submenu as a platform shows them when it lacks some of the standard roles: the items
// whose role is not available are left out, and so is every separator that would then open or close the
// list or follow another separator, so that a separator only ever stands between two groups of items.
// A rule of the menu model, defined with the logic's menu code (menu/menu_rendering.cpp) and called by the
// backends.
std::vector<MenuEntry> shown_entries(const std::vector<MenuEntry>& entries,
                                     const std::function<bool(StandardRole)>& is_available);

} // namespace kavetta::menu
