#pragma once

#include "platform/app_settings.h"
#include "platform/application_shell.h"
#include "platform/gtk/gtk_web_window.h"
#include "platform/gtk/secret_keyring.h"
#include "platform/menu.h"
#include "platform/user_dirs.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

// The downloads that have started and not finished, shared by the shell with each download's tracking,
// which may outlive the shell: the shell is told of each change while it lives.
struct RunningDownloads {
    unsigned count = 0;
    std::function<void()> changed;

    void started()
    {
        ++count;
        if (changed)
            changed();
    }
    void ended()
    {
        --count;
        if (changed)
            changed();
    }
};

// The desktop application shell over GTK 3 and WebKitGTK 4.1. One instance per process, main thread only
// (but for run_on_main).
class Shell final : public ApplicationShell {
public:
    // Initialises the toolkit; fails when there is no display to open.
    static base::Result<std::unique_ptr<Shell>> create(const AppSettings& settings, const UserDirs& dirs,
                                                       BackendServices services);
    ~Shell() override;

    base::Result<Window*> create_window(WindowOptions options) override;
    std::vector<Window*> windows() override;
    Window* find_window(std::string_view label) override;
    base::Result<std::vector<base::Monitor>> monitors() override;
    void run_on_main(std::function<void()> task) override;
    void run_later(std::chrono::milliseconds delay, std::function<void()> task) override;
    void on_window_created(std::function<void(Window&)> handler) override;
    void on_exit(std::function<void()> handler) override;

    // The menu bar is shown in every window.
    void set_menu(platform::Menu menu, std::function<void(std::string_view id)> on_menu_event,
                  std::function<void(Window& target, std::string_view id)> on_pointer_command) override;
    base::Result<void> run(std::function<base::Result<void>()> setup) override;
    Keyring& keyring() override { return m_keyring; }
    void quit() override;
    void set_quit_question(std::function<std::optional<QuitQuestion>(unsigned running_downloads)> question) override;

    const std::vector<std::unique_ptr<WebWindow>>& web_windows() const { return m_windows; }
    WebWindow* window_for_view(WebKitWebView* view) const;
    void forget_window(WebWindow* window);
    // Packs the menu bar into the window's box and returns it (none without a menu).
    GtkWidget* attach_menu_bar(WebWindow& window, GtkWidget* box);
    // The program's words for what goes wrong here.
    const BackendTexts& texts() const { return m_services.texts; }
    // Numbers the user's presses across every window, so that a press spent in one window is never
    // mistaken for another's; returns the new press's number.
    UserAction note_user_action() { return ++m_user_actions; }
    // The certificates the user chose in this run, by the name the logic knows each choice by.
    GTlsCertificate* remembered_certificate(const std::string& name) const;
    void remember_certificate(const std::string& name, GRefPtr<GTlsCertificate> certificate);
    // Opens the list of the menu's keyboard shortcuts over `parent`, or brings the one open to the front.
    void show_keyboard_shortcuts(GtkWindow* parent);
    // Shows in the window's menu bar which of its commands can act now.
    void show_command_state(WebWindow& window);
    // The user's quit: ends the run, or asks first over `parent` when the logic has a question for it.
    void quit_by_user(GtkWindow* parent);
    // Whether closing this window waits for the user's answer: it is the last window, and quitting
    // asks first. The question is then shown, and its Quit ends the run.
    bool asks_before_closing(WebWindow& window);
    // Whether closing this window would ask first, without asking.
    bool would_ask_before_closing(const WebWindow& window) const;
    // Brings every window's question about a web process that does not answer up to date: the hosts of
    // the pages of every window whose process does not answer, the main window's first.
    void ask_about_unresponsive_pages();

private:
    Shell(const AppSettings& settings, const UserDirs& dirs, BackendServices services);
    // Made with the first window, from that window's engine settings, which every window shares.
    WebKitWebContext* web_context(const EngineSettings& engine);
    static void on_app_scheme_request(WebKitURISchemeRequest*, Shell*);
    static void on_download_started(WebKitWebContext*, WebKitDownload*, Shell*);
    static void on_initialize_web_extensions(WebKitWebContext*, Shell*);
    // Tells the exit event, once the display has gone.
    static void tell_display_lost();

    void show_quit_question(GtkWindow* parent, const QuitQuestion& question);
    // Brings the quit question that is open up to the downloads running now.
    void ask_again_about_quitting();

    // The menu the program gave, the handlers of its commands, and the list of its keyboard shortcuts
    // while that is open (one at a time).
    struct MenuState {
        platform::Menu model;
        std::function<void(std::string_view)> on_menu_event;
        std::function<void(Window&, std::string_view)> on_pointer_command;
        GtkWidget* shortcuts_window = nullptr;
    };
    // The logic's question before a quit that would stop running downloads, and its dialog while it is
    // shown (one at a time).
    struct QuitState {
        std::function<std::optional<QuitQuestion>(unsigned)> question;
        GtkWidget* dialog = nullptr;
    };
    // Where the run is.
    struct RunState {
        bool running = false;
        bool set_up = false;
        // A quit asked for before the set-up step ended, carried out once it has.
        bool quit_requested = false;
        // The set-up step's failure, which ends the run.
        std::optional<base::Error> setup_error;
        // Set once the display has gone: from then on no window can be asked anything.
        bool display_lost = false;
    };

    const AppSettings& m_settings;
    UserDirs m_dirs;
    BackendServices m_services;
    GRefPtr<WebKitWebContext> m_context;
    std::vector<std::unique_ptr<WebWindow>> m_windows;
    std::vector<std::function<void(Window&)>> m_window_created;
    std::vector<std::function<void()>> m_exit;
    MenuState m_menu;
    QuitState m_quit;
    RunState m_run;
    UserAction m_user_actions = 0;
    std::map<std::string, GRefPtr<GTlsCertificate>> m_certificates;
    SecretKeyring m_keyring { std::string(m_settings.app_id) };
    std::shared_ptr<RunningDownloads> m_running_downloads = std::make_shared<RunningDownloads>();
};

} // namespace kavetta::platform::gtk
