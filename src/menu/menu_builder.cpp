#include "menu/menu_builder.h"

#include "base/translation.h"
#include "policy/texts.h"

#include <optional>
#include <string>
#include <vector>

namespace kavetta::menu {

namespace {

using platform::ApplicationItem;
using platform::Command;
using platform::KeyPriority;
using platform::MenuEntry;
using platform::Separator;
using platform::StandardItem;
using platform::StandardRole;
using platform::Submenu;

// While the page's focus is in an element that takes typing, browsers leave it the keys that move through
// its history, search it, zoom it and minimise the window, which web editors take for their own commands;
// the keys that print, reload, close, quit and go full screen stay theirs.
KeyPriority key_priority(Command command)
{
    switch (command) {
    case Command::Back:
    case Command::Forward:
    case Command::Find:
    case Command::FindNext:
    case Command::FindPrevious:
    case Command::ZoomIn:
    case Command::ZoomOut:
    case Command::ZoomReset: return KeyPriority::PageWhileTyping;
    case Command::Print:
    case Command::Reload:
    case Command::ReloadBypassingCache:
    case Command::CopyPageAddress:
    case Command::KeyboardShortcuts:
    case Command::ForgetPasswords: return KeyPriority::Program;
    }
    return KeyPriority::Program;
}

KeyPriority key_priority(StandardRole role)
{
    return role == StandardRole::Minimize ? KeyPriority::PageWhileTyping : KeyPriority::Program;
}

// The standard item's label, the product's name written into those that name it.
std::string standard_label(StandardRole role, const std::string& product)
{
    switch (role) {
    case StandardRole::About: return policy::fill_in(policy::program_texts.about_product, product);
    case StandardRole::Quit: return policy::fill_in(policy::program_texts.quit_product, product);
    case StandardRole::CloseWindow: return policy::program_texts.close_window;
    case StandardRole::Undo: return policy::program_texts.undo;
    case StandardRole::Redo: return policy::program_texts.redo;
    case StandardRole::Cut: return policy::program_texts.cut;
    case StandardRole::Copy: return policy::program_texts.copy;
    case StandardRole::Paste: return policy::program_texts.paste;
    case StandardRole::SelectAll: return policy::program_texts.select_all;
    case StandardRole::ToggleFullScreen: return policy::program_texts.toggle_full_screen;
    case StandardRole::Minimize: return policy::program_texts.minimize;
    case StandardRole::Zoom: return policy::program_texts.zoom_window;
    case StandardRole::Services:
    case StandardRole::Hide:
    case StandardRole::HideOthers:
    case StandardRole::ShowAll: break;
    }
    return {};
}

MenuEntry application_item(Command command, std::string label, std::optional<std::string> accelerator, char mnemonic)
{
    return ApplicationItem {
        std::string(platform::command_id(command)),
        std::move(label),
        true,
        std::move(accelerator),
        mnemonic,
        key_priority(command),
    };
}

platform::KeyBinding key(std::string accelerator, Command command)
{
    return { std::move(accelerator), command, key_priority(command) };
}

// The product name's first character, when it is a letter that a key can type.
std::optional<char> title_mnemonic(std::string_view name)
{
    if (name.empty() || !((name.front() >= 'A' && name.front() <= 'Z') || (name.front() >= 'a' && name.front() <= 'z')))
        return std::nullopt;
    return name.front();
}

// The keys browsers give these commands besides the one the menu shows: Ctrl+= and the keypad for zoom
// (Ctrl+plus is Ctrl+Shift+= on most layouts), Alt+arrows for history, F5 for reload, F3 and Ctrl+G for
// the find bar's next and previous match.
std::vector<platform::KeyBinding> further_keys()
{
    return {
        key("CmdOrCtrl+=", Command::ZoomIn),
        key("CmdOrCtrl+numadd", Command::ZoomIn),
        key("CmdOrCtrl+numsub", Command::ZoomOut),
        key("CmdOrCtrl+num0", Command::ZoomReset),
        key("Alt+Left", Command::Back),
        key("Alt+Right", Command::Forward),
        key("F5", Command::Reload),
        key("CmdOrCtrl+Shift+R", Command::ReloadBypassingCache),
        key("Shift+F5", Command::ReloadBypassingCache),
        key("F3", Command::FindNext),
        key("CmdOrCtrl+G", Command::FindNext),
        key("Shift+F3", Command::FindPrevious),
        key("CmdOrCtrl+Shift+G", Command::FindPrevious),
    };
}

std::vector<platform::PointerBinding> pointer_bindings()
{
    return {
        { platform::PointerInput::BackButton, Command::Back },
        { platform::PointerInput::ForwardButton, Command::Forward },
        { platform::PointerInput::ControlScrollUp, Command::ZoomIn },
        { platform::PointerInput::ControlScrollDown, Command::ZoomOut },
    };
}

} // namespace

// The menu is plain data, so building it cannot fail; the result type is the shell's contract for a menu
// builder, whose failure would stop the start-up.
base::Result<platform::Menu> build_app_menu(std::string_view product_name)
{
    platform::Menu built;

    // The product name as the user's language writes it, where the catalogues have it (it is the desktop
    // entry's Name).
    const std::string product = g_dgettext(GETTEXT_PACKAGE, std::string(product_name).c_str());
    auto standard = [&product](StandardRole role) -> MenuEntry {
        return StandardItem { role, key_priority(role), standard_label(role, product) };
    };
    built.submenus.push_back(Submenu {
        product,
        true,
        {
            standard(StandardRole::About),
            application_item(Command::KeyboardShortcuts, _("Keyboard Shortcuts"), "CmdOrCtrl+?", 'K'),
            Separator {},
            /* Translators: removes every password the program kept in the desktop's keyring. */
            application_item(Command::ForgetPasswords, _("Forget Saved Passwords"), std::nullopt, 'F'),
            Separator {},
            standard(StandardRole::Services),
            Separator {},
            standard(StandardRole::Hide),
            standard(StandardRole::HideOthers),
            standard(StandardRole::ShowAll),
            Separator {},
            standard(StandardRole::Quit),
        },
        title_mnemonic(product_name),
    });

    built.submenus.push_back(Submenu {
        _("File"),
        true,
        {
            application_item(Command::Print, _("Print\u2026"), "CmdOrCtrl+P", 'P'),
            Separator {},
            standard(StandardRole::CloseWindow),
        },
        'F',
    });

    built.submenus.push_back(Submenu {
        _("Edit"),
        true,
        {
            standard(StandardRole::Undo),
            standard(StandardRole::Redo),
            Separator {},
            standard(StandardRole::Cut),
            standard(StandardRole::Copy),
            standard(StandardRole::Paste),
            standard(StandardRole::SelectAll),
            Separator {},
            application_item(Command::Find, _("Find\u2026"), "CmdOrCtrl+F", 'F'),
            Separator {},
            /* Translators: copies the address of the page shown in the window. */
            application_item(Command::CopyPageAddress, _("Copy Page Address"), std::nullopt, 'd'),
        },
        'E',
    });

    built.submenus.push_back(Submenu {
        _("View"),
        true,
        {
            application_item(Command::Reload, _("Reload"), "CmdOrCtrl+R", 'R'),
            /* Translators: goes to the page before this one in the window's history. */
            application_item(Command::Back, _("Back"), "CmdOrCtrl+[", 'B'),
            /* Translators: goes to the page after this one in the window's history. */
            application_item(Command::Forward, _("Forward"), "CmdOrCtrl+]", 'F'),
            Separator {},
            standard(StandardRole::ToggleFullScreen),
            Separator {},
            application_item(Command::ZoomIn, _("Zoom In"), "CmdOrCtrl+Plus", 'I'),
            application_item(Command::ZoomOut, _("Zoom Out"), "CmdOrCtrl+-", 'O'),
            /* Translators: shows the page at its own size again, after zooming in or out. */
            application_item(Command::ZoomReset, _("Actual Size"), "CmdOrCtrl+0", 'A'),
        },
        'V',
    });

    built.submenus.push_back(Submenu {
        _("Window"),
        true,
        {
            standard(StandardRole::Minimize),
            standard(StandardRole::Zoom),
        },
        'W',
    });

    built.keys = further_keys();
    built.pointer = pointer_bindings();
    // Listed among the keyboard shortcuts beside the item they go with.
    built.key_only = {
        /* Translators: in the list of keyboard shortcuts, the reload that fetches every part of the page
           afresh. */
        { Command::ReloadBypassingCache, _("Reload Without the Cache"), Command::Reload },
        /* Translators: in the list of keyboard shortcuts, the find bar's step to the next match. */
        { Command::FindNext, _("Next Match"), Command::Find },
        /* Translators: in the list of keyboard shortcuts, the find bar's step to the previous match. */
        { Command::FindPrevious, _("Previous Match"), Command::Find },
    };
    return built;
}

} // namespace kavetta::menu
