// Kavetta's entry point: assembles the application in its fixed order and runs the event loop until the
// last window has closed or a quit arrives. The program takes no options; its arguments are only ever
// handed to a running copy.

#include "app/fatal.h"
#include "app/instance.h"
#include "app/settings.h"
#include "app/user_dirs.h"
#include "app/window_builder.h"
#include "content/assets.h"
#include "menu/menu_builder.h"
#include "menu/menu_commands.h"
#include "persistence/single_instance.h"
#include "persistence/window_state.h"
#include "platform/application_shell.h"
#include "policy/file_viewer.h"
#include "policy/launcher.h"
#include "policy/window_labels.h"

using namespace kavetta;

int main(int argc, char** argv)
{
    // 1. The build-time settings.
    const AppSettings& settings = app_settings;

    // 2. The single-instance guard, before anything else starts: a second launch hands over to the
    //    running copy and ends here, before the toolkit is initialised and before any window exists.
    auto guard = SingleInstanceGuard::probe(settings.app_id, argc, argv);
    if (guard.handed_over())
        return 0;

    // 3. Window-state persistence: size, position and maximised state of the window "main" only.
    WindowStatePersistence window_state({ .file_name = ".window-state.json",
                                          .is_tracked = is_main_window_label });

    // 4. The set-up step, and 5. the menu builder and the menu-event handler, are wired below once the
    //    application exists: setup, build_app_menu, handle_menu_event.

    // 6. Build the application from the settings and run it.
    UserDirs dirs = resolve_user_dirs(settings.app_id);
    auto shell = platform::load_application_shell(settings, dirs, content::embedded_assets());
    if (!shell)
        fail_fatally("Kavetta could not start: " + shell.error().description);
    PosixLauncher launcher;
    FreedesktopFileViewer file_viewer(launcher);
    App app { settings, **shell, launcher, file_viewer, dirs };

    guard.listen([&app](const std::vector<std::string>& arguments, const std::string& working_directory) {
        bring_main_forward(app, arguments, working_directory);
    });
    window_state.install(app);
    auto menu = build_app_menu(app);
    if (!menu)
        fail_fatally("Kavetta could not start: " + menu.error().description);
    (*shell)->set_menu(std::move(menu.value()), [&app](std::string_view id) { handle_menu_event(app, id); });

    (*shell)->run([&app] { return setup(app); });
    // The instance lock goes first, while the application its callback reaches still exists; releasing
    // it removes the socket file.
    guard.release();
    return 0;
}
