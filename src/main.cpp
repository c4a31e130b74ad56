// Kavetta's entry point: assembles the application in its fixed order and runs the event loop until the
// last window has closed or a quit arrives. Besides --help and --version, answered before anything
// starts, the program takes no options; its other arguments are only ever handed to a running copy.

#include "app/command_line.h"
#include "app/download_files.h"
#include "app/instance.h"
#include "app/menu_events.h"
#include "app/quit_requests.h"
#include "app/settings.h"
#include "app/single_instance.h"
#include "app/site.h"
#include "app/window_builder.h"
#include "app/window_state_persistence.h"
#include "base/fatal.h"
#include "base/translation.h"
#include "content/assets.h"
#include "content/responder.h"
#include "menu/menu_builder.h"
#include "platform/application_shell.h"
#include "platform/desktop/freedesktop_file_viewer.h"
#include "platform/desktop/process_launcher.h"
#include "platform/desktop/user_dirs.h"
#include "policy/quitting.h"
#include "policy/texts.h"
#include "policy/window_labels.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

using namespace kavetta;

namespace {

// Prints the answer to --help or --version. An answer that cannot be written (a full disk, a closed
// output) ends with status 1 and says so, rather than reporting success for text nobody got.
int print_answer(const app::CommandLineAnswer& answer)
{
    if (std::fputs(answer.text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0)
        return 0;
    std::fprintf(stderr, "Kavetta: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The locale from the environment and the program's translations, before any text is made: the help
    // is answered in the user's language too.
    base::start_translation(app::translations_from_program);

    // 1. The build-time settings.
    const platform::AppSettings& settings = app::app_settings;

    // Help and the version are answered before the guard, the display or the toolkit.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (auto answer = app::answer_command_line(settings, arguments))
        return print_answer(*answer);

    // The system's quit requests are held back from the first moment: one that arrives before the event
    // loop runs (while the socket path is taken, or the backend loads) still ends the run through the
    // exit path.
    app::SystemQuitRequests quit_requests;

    // 2. The single-instance guard, before anything else starts: a second launch hands over to the
    //    running copy and ends here, before the toolkit is initialised and before any window exists. The
    //    running copy has taken the socket path by the time the probe returns.
    auto guard = app::SingleInstanceGuard::probe(settings.app_id, argc, argv);
    if (guard.handed_over())
        return 0;

    // 3. Window-state persistence: size, position and maximised state of the window "main" only.
    app::WindowStatePersistence window_state({ .is_tracked = policy::is_main_window_label });

    // 4. The set-up step, and 5. the menu builder and the menu-event handler, are wired below once the
    //    application exists: setup, build_app_menu, handle_menu_event.

    // 6. Build the application from the settings and run it.
    platform::UserDirs dirs = platform::desktop::resolve_user_dirs(settings.app_id);
    auto shell = platform::load_application_shell(
        settings, dirs,
        { .local_requests =
              [page_policy = content::local_page_policy(settings)](std::string_view request_url,
                                                                   std::string_view creation_url) {
                  return content::respond_to_local_request(content::embedded_assets(), page_policy, request_url,
                                                           creation_url);
              },
          .shown_entries = platform::shown_entries,
          .can_act = platform::can_act,
          .set_own_environment_variable = platform::set_own_environment_variable,
          .texts = { .cannot_open_display = std::string(policy::english_texts.cannot_open_display),
                     .no_display = std::string(policy::english_texts.no_display),
                     .window_not_on_screen = std::string(policy::english_texts.window_not_on_screen),
                     .application_did_not_answer = std::string(policy::english_texts.application_did_not_answer) } });
    if (!shell)
        base::fail_fatally("Kavetta could not start: " + shell.error().description);
    quit_requests.deliver_to([&shell] { (*shell)->quit(); });
    platform::desktop::ProcessLauncher launcher;
    platform::desktop::FreedesktopFileViewer file_viewer(launcher);
    app::GatheredReveals reveals(**shell, file_viewer);
    app::App app { settings, app::site_addresses(), **shell, launcher, reveals, dirs };
    app.keyring = &(*shell)->keyring();

    window_state.install(app);
    // The instance lock goes at the exit event, after the window state is saved and while the
    // application its callback reaches still exists; releasing it removes the socket file.
    (*shell)->on_exit([&guard] { guard.release(); });
    auto menu = menu::build_app_menu(settings.product_name);
    if (!menu)
        base::fail_fatally("Kavetta could not start: " + menu.error().description);
    (*shell)->set_quit_question(policy::quit_question);
    (*shell)->set_menu(
        std::move(menu.value()), [&app](std::string_view id) { app::handle_menu_event(app, id); },
        app::handle_window_command);

    auto ran = (*shell)->run([&app, &guard] {
        auto result = app::setup(app);
        // Launches that handed over while this copy was starting have waited in the socket's backlog
        // for a main window to bring forward.
        if (result) {
            guard.listen([&app](const std::vector<std::string>& arguments, const std::string& working_directory) {
                app::bring_main_forward(app, arguments, working_directory);
            });
        }
        return result;
    });
    if (!ran)
        base::fail_fatally("Failed to setup app: " + ran.error().description);
    return 0;
}
