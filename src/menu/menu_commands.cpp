#include "menu/menu_commands.h"

#include "platform/local_content.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "policy/web_process_recovery.h"
#include "policy/zoom.h"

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

// A window whose level cannot be read is left as it is rather than sent to a level the user did not ask for.
void zoom(platform::Window& window, ZoomDirection direction)
{
    if (auto level = window.zoom())
        (void)window.set_zoom(next_zoom_level(*level, direction));
}

} // namespace

void handle_menu_event(App& app, std::string_view id)
{
    if (platform::Window* target = focused_window(app.shell))
        handle_window_command(*target, id);
}

void handle_window_command(platform::Window& target, std::string_view id)
{
    auto command = menu::command_for_id(id);
    if (!command)
        return;

    // Menu commands are best effort: a script that does not run, a failed reload or a web view that cannot
    // print leaves nothing to tell the user, so each outcome is dropped.
    switch (*command) {
    case menu::Command::Back: (void)target.evaluate_script("history.back()"); break;
    case menu::Command::Forward: (void)target.evaluate_script("history.forward()"); break;
    case menu::Command::Reload:
        if (auto attempt = reload_instead(target.address(), platform::loader_page_address))
            (void)target.load(*attempt);
        else
            (void)target.reload();
        break;
    case menu::Command::Print: (void)target.print(); break;
    case menu::Command::ReloadBypassingCache: (void)target.reload_bypassing_cache(); break;
    case menu::Command::Find: (void)target.find(platform::FindStep::Start); break;
    case menu::Command::FindNext: (void)target.find(platform::FindStep::Next); break;
    case menu::Command::FindPrevious: (void)target.find(platform::FindStep::Previous); break;
    case menu::Command::ZoomIn: zoom(target, ZoomDirection::In); break;
    case menu::Command::ZoomOut: zoom(target, ZoomDirection::Out); break;
    case menu::Command::ZoomReset: (void)target.set_zoom(actual_size_zoom); break;
    }
}

} // namespace kavetta
