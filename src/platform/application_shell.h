#pragma once

#include "base/result.h"
#include "platform/app_settings.h"
#include "platform/keyring.h"
#include "platform/launcher.h"
#include "platform/local_content.h"
#include "platform/menu.h"
#include "platform/shell.h"
#include "platform/user_dirs.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kavetta::platform {

// What the user's quit asks before it ends the run: a question, what quitting does, and the two answers;
// staying is the answer Return and Escape give.
struct QuitQuestion {
    std::string message;
    std::string detail;
    std::string stay_label;
    std::string quit_label;
};

// The desktop shell as start-up drives it: the menu bar, and the event loop.
class ApplicationShell : public Shell {
public:
    // The application menu bar, and the handler of its application items and keys. The pointer's
    // bindings reach a window without its keyboard focus, so their command comes with the window it
    // was given over.
    virtual void set_menu(platform::Menu menu, std::function<void(std::string_view id)> on_menu_event,
                          std::function<void(Window& target, std::string_view id)> on_pointer_command) = 0;
    // Runs the set-up step once the event loop is ready, then the loop until the last window has closed
    // or a quit arrives; then the exit event. A set-up step that fails ends the run at once with its
    // error, without the exit event: the caller ends the process with the message.
    virtual base::Result<void> run(std::function<base::Result<void>()> setup) = 0;
    // The desktop's keyring, where the sign-ins the user chose to keep are. The backend brings it, so that
    // a launch that hands over to the running copy never loads the keyring's libraries.
    virtual Keyring& keyring() = 0;
    // Ends the run the way the menu's Quit does. A quit that comes before the set-up step has run (a
    // request of the system during start-up) is carried out right after it, so that the main window's
    // state and the site's marker are written as on any other quit.
    virtual void quit() = 0;
    // What the user's quit (the menu's Quit, its key, closing the last window) asks first, by the number
    // of downloads running; none ends the run at once. Without it, the user's quit asks nothing. While
    // the question is open it is asked again each time that number changes, so that its words follow the
    // downloads; none then ends the run, as the answer Quit would, since nothing is left to lose.
    virtual void set_quit_question(std::function<std::optional<QuitQuestion>(unsigned running_downloads)> question) = 0;
};

// The backend's words for what goes wrong in it, which it has none of its own for: the descriptions of its
// failures, and what a page's command fails with when the program gave it no answer.
struct BackendTexts {
    std::string cannot_open_display;
    std::string no_display;
    std::string window_not_on_screen;
    std::string application_did_not_answer;
};

// What the program lends the backend it loads: the answer to requests for the program's own pages, the
// functions the interfaces declare that the layers above the backend define, and the backend's words.
// The backend links no copy of those layers and the program exports no symbol to it, so it calls them
// through here.
struct BackendServices {
    LocalRequestHandler local_requests;
    decltype(&platform::shown_entries) shown_entries;
    decltype(&platform::can_act) can_act;
    decltype(&platform::set_own_environment_variable) set_own_environment_variable;
    BackendTexts texts;
};

// Loads the desktop backend, which sits beside the program, and initialises the toolkit with the
// program's services. The backend is loaded only once the single-instance
// guard has let this process go on, so that a second launch never pays for the toolkit and the web
// engine. Fails when the backend cannot be loaded or there is no display.
base::Result<std::unique_ptr<ApplicationShell>>
load_application_shell(const AppSettings& settings, const UserDirs& dirs, const BackendServices& services);

// What the backend exports under the name "kavetta_create_application_shell": the new shell, or null
// with the description of the failure in *error.
using CreateApplicationShell = ApplicationShell* (*)(const AppSettings* settings, const UserDirs* dirs,
                                                     const BackendServices* services, std::string* error);

} // namespace kavetta::platform
