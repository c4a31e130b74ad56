#include "menu/menu_builder.h"

#include <string>

namespace kavetta {

namespace {

using menu::ApplicationItem;
using menu::Command;
using menu::MenuEntry;
using menu::Separator;
using menu::StandardItem;
using menu::StandardRole;
using menu::Submenu;

MenuEntry standard(StandardRole role)
{
    return StandardItem { role };
}

MenuEntry application_item(Command command, std::string label, std::string accelerator)
{
    return ApplicationItem { std::string(menu::command_id(command)), std::move(label), true, std::move(accelerator) };
}

} // namespace

// The menu is plain data, so building it cannot fail; the result type is the shell's contract for a menu
// builder, whose failure would stop the start-up.
Result<menu::Menu> build_app_menu(const App& app)
{
    menu::Menu built;

    built.submenus.push_back(Submenu {
        std::string(app.settings.product_name),
        true,
        {
            standard(StandardRole::About),
            Separator {},
            standard(StandardRole::Services),
            Separator {},
            standard(StandardRole::Hide),
            standard(StandardRole::HideOthers),
            standard(StandardRole::ShowAll),
            Separator {},
            standard(StandardRole::Quit),
        },
    });

    built.submenus.push_back(Submenu {
        "File",
        true,
        {
            application_item(Command::Print, "Print\u2026", "CmdOrCtrl+P"),
            Separator {},
            standard(StandardRole::CloseWindow),
        },
    });

    built.submenus.push_back(Submenu {
        "Edit",
        true,
        {
            standard(StandardRole::Undo),
            standard(StandardRole::Redo),
            Separator {},
            standard(StandardRole::Cut),
            standard(StandardRole::Copy),
            standard(StandardRole::Paste),
            standard(StandardRole::SelectAll),
        },
    });

    built.submenus.push_back(Submenu {
        "View",
        true,
        {
            application_item(Command::Reload, "Reload", "CmdOrCtrl+R"),
            application_item(Command::Back, "Back", "CmdOrCtrl+["),
            application_item(Command::Forward, "Forward", "CmdOrCtrl+]"),
            Separator {},
            standard(StandardRole::ToggleFullScreen),
        },
    });

    built.submenus.push_back(Submenu {
        "Window",
        true,
        {
            standard(StandardRole::Minimize),
            standard(StandardRole::Zoom),
        },
    });

    return built;
}

} // namespace kavetta
