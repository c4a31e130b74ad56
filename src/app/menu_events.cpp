#include "app/menu_events.h"

#include "menu/menu_commands.h"
#include "platform/menu.h"

namespace kavetta::app {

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

// Menu commands are best effort: a step with no history entry, a failed reload or a web view that
// cannot print leaves nothing to tell the user, so each outcome is dropped.
struct CarryOut {
    platform::Window& target;

    void operator()(const menu::window_action::GoBack&) { (void)target.go_back(); }
    void operator()(const menu::window_action::GoForward&) { (void)target.go_forward(); }
    void operator()(const menu::window_action::Load& load) { (void)target.load(load.address); }
    void operator()(const menu::window_action::Reload&) { (void)target.reload(); }
    void operator()(const menu::window_action::ReloadBypassingCache&) { (void)target.reload_bypassing_cache(); }
    void operator()(const menu::window_action::Print&) { (void)target.print(); }
    void operator()(const menu::window_action::Find& find) { (void)target.find(find.step); }
    // A window whose level cannot be read is left as it is rather than sent to a level the user did not
    // ask for.
    void operator()(const menu::window_action::StepZoom& step)
    {
        if (auto level = target.zoom())
            (void)target.set_zoom(policy::next_zoom_level(*level, step.direction));
    }
    void operator()(const menu::window_action::SetZoom& zoom) { (void)target.set_zoom(zoom.level); }
    void operator()(const menu::window_action::CopyToClipboard& copy) { (void)target.copy_to_clipboard(copy.text); }
    void operator()(const menu::window_action::ShowKeyboardShortcuts&) { (void)target.show_keyboard_shortcuts(); }
};

} // namespace

void handle_menu_event(App& app, std::string_view id)
{
    // The kept sign-ins are the application's, whichever window has the focus, or none.
    if (id == platform::command_id(platform::Command::ForgetPasswords)) {
        // The window that has the focus once the keyring has answered says how it went; none without one.
        auto tell = [&app](bool forgotten) {
            if (forgotten)
                app.password_offers_made.clear();
            if (platform::Window* window = focused_window(app.shell))
                window->show_passing_notice(policy::passwords_forgotten_notice(forgotten));
        };
        if (app.keyring)
            app.keyring->forget_all(tell);
        else
            tell(false);
        return;
    }
    if (platform::Window* target = focused_window(app.shell))
        handle_window_command(*target, id);
}

void handle_window_command(platform::Window& target, std::string_view id)
{
    if (auto action = menu::window_action_for(id, target.address()))
        std::visit(CarryOut { target }, *action);
}

} // namespace kavetta::app
