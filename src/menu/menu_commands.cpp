#include "menu/menu_commands.h"

#include "platform/window.h"

namespace kavetta {

namespace {

// At most one window has the focus, so the first that says so is the target. A window whose focus query
// fails is passed over as if it had said no.
platform::Window* focused_window(platform::Shell& shell)
{
    for (platform::Window* window : shell.windows()) {
        auto focused = window->is_focused();
        if (focused && *focused)
            return window;
    }
    return nullptr;
}

} // namespace

void handle_menu_event(App& app, std::string_view id)
{
    platform::Window* target = focused_window(app.shell);
    if (!target)
        return;

    // Menu commands are best effort: a script that does not run, a failed reload or a web view that cannot
    // print leaves nothing to tell the user, so each outcome is dropped.
    if (id == "back")
        (void)target->evaluate_script("history.back()");
    else if (id == "forward")
        (void)target->evaluate_script("history.forward()");
    else if (id == "reload")
        (void)target->reload();
    else if (id == "print")
        (void)target->print();
}

} // namespace kavetta
