#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kavetta::platform {

// The shell's standard items; each brings its own shortcut, and its label comes with it in the menu.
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

// The commands of the application's own items and keys, which act on the focused window's web view.
enum class Command {
    Print,
    Reload,
    Back,
    Forward,
    ReloadBypassingCache,
    Find,
    FindNext,
    FindPrevious,
    ZoomIn,
    ZoomOut,
    ZoomReset,
    CopyPageAddress,
    KeyboardShortcuts,
    ForgetPasswords,
};

constexpr std::array all_commands { Command::Print,
                                    Command::Reload,
                                    Command::Back,
                                    Command::Forward,
                                    Command::ReloadBypassingCache,
                                    Command::Find,
                                    Command::FindNext,
                                    Command::FindPrevious,
                                    Command::ZoomIn,
                                    Command::ZoomOut,
                                    Command::ZoomReset,
                                    Command::CopyPageAddress,
                                    Command::KeyboardShortcuts,
                                    Command::ForgetPasswords };

// The identifier an item or a key carries for its command in the menu model, and the one it reports back
// when chosen or pressed: "print", "reload", "back", "forward", and the identifiers of the commands a
// browser window has besides.
constexpr std::string_view command_id(Command command)
{
    switch (command) {
    case Command::Print: return "print";
    case Command::Reload: return "reload";
    case Command::Back: return "back";
    case Command::Forward: return "forward";
    case Command::ReloadBypassingCache: return "reload_bypassing_cache";
    case Command::Find: return "find";
    case Command::FindNext: return "find_next";
    case Command::FindPrevious: return "find_previous";
    case Command::ZoomIn: return "zoom_in";
    case Command::ZoomOut: return "zoom_out";
    case Command::ZoomReset: return "zoom_reset";
    case Command::CopyPageAddress: return "copy_page_address";
    case Command::KeyboardShortcuts: return "keyboard_shortcuts";
    case Command::ForgetPasswords: return "forget_passwords";
    }
    return {};
}

// The command an identifier names, matched byte for byte and as a whole; none for any other text.
constexpr std::optional<Command> command_for_id(std::string_view id)
{
    for (Command command : all_commands) {
        if (command_id(command) == id)
            return command;
    }
    return std::nullopt;
}

// Who gets a shortcut first while an element of the page that takes typing has the focus: the program, or
// the page, which may take the key for itself (as web editors take Ctrl+[ to indent) and leaves the
// program the keys it does not handle. Browsers leave pages all but the keys that manage the window and the
// application (quit, close, print, full screen).
enum class KeyPriority { Program, PageWhileTyping };

struct ApplicationItem {
    // One of the command identifiers above for the application's own menu.
    std::string id;
    std::string label;
    bool enabled = true;
    // In the shell's accelerator syntax, for example "CmdOrCtrl+P".
    std::optional<std::string> accelerator;
    // The letter of the label that the open menu reaches the item by, at its first occurrence in that
    // case; none for an item without one.
    std::optional<char> mnemonic;
    KeyPriority priority = KeyPriority::Program;
};

struct StandardItem {
    StandardRole role;
    // For the shortcut the role brings.
    KeyPriority priority = KeyPriority::Program;
    // In the user's language; empty for the roles that only an application-wide menu offers (Services,
    // Hide, Hide Others, Show All), which no desktop of the program's shows.
    std::string label {};
};

struct Separator { };

using MenuEntry = std::variant<ApplicationItem, StandardItem, Separator>;

struct Submenu {
    std::string title;
    bool enabled = true;
    std::vector<MenuEntry> entries;
    // As an item's: the letter that Alt and it open the menu with.
    std::optional<char> mnemonic;
};

// A key that raises a command's event without an item of its own: the second and third keys of a
// command that browsers reach in several ways. In the shell's accelerator syntax.
struct KeyBinding {
    std::string accelerator;
    Command command;
    KeyPriority priority = KeyPriority::Program;
};

// The pointer's ways to a command over a window's page.
enum class PointerInput {
    BackButton,      // the mouse's back button (X button 8)
    ForwardButton,   // the mouse's forward button (X button 9)
    ControlScrollUp, // the wheel turned away from the user with Control held
    ControlScrollDown,
};

struct PointerBinding {
    PointerInput input;
    Command command;
};

// The name a list of the keyboard shortcuts gives a command that only keys reach, and the command whose
// item it is listed beside.
struct KeyOnlyCommand {
    Command command;
    std::string title;
    Command beside;
};

struct Menu {
    std::vector<Submenu> submenus;
    std::vector<KeyBinding> keys;
    std::vector<PointerBinding> pointer;
    // The commands of `keys` that no item has.
    std::vector<KeyOnlyCommand> key_only;
};

// What a window tells of itself that decides which of its commands can act.
struct WindowCommandState {
    bool can_go_back = false;
    bool can_go_forward = false;
    // The page's zoom factor, 1 for its actual size.
    double zoom = 1;
};

// Whether the command can act in a window in that state: Back with an earlier page, Forward with a later
// one, Zoom In and Zoom Out short of the range's end, Actual Size away from it; every other command can.
// An item whose command cannot act is shown insensitive, and its shortcut does nothing. A rule of the
// menu model, defined with the logic's menu code (menu/menu_rendering.cpp) and lent to the backends.
bool can_act(Command command, const WindowCommandState& state);

// The entries of a submenu as a platform shows them when it lacks some of the standard roles: the items
// whose role is not available are left out, and so is every separator that would then open or close the
// list or follow another separator, so that a separator only ever stands between two groups of items.
// A rule of the menu model, defined with the logic's menu code (menu/menu_rendering.cpp) and called by the
// backends.
std::vector<MenuEntry> shown_entries(const std::vector<MenuEntry>& entries,
                                     const std::function<bool(StandardRole)>& is_available);

} // namespace kavetta::platform
