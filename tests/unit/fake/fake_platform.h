#pragma once

// A fake platform for the unit tests: each fake implements one interface of src/platform/ in memory and
// records what the logic asked of it, so a test can state the expected requests afterwards.

#include "app/app.h"
#include "app/settings.h"
#include "app/site.h"
#include "app/window_builder.h"
#include "platform/launcher.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "platform/window_events.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kavetta::fake {

// A window that keeps its state in members. Requests change that state and are logged by name in
// calls(); any request or query named in fail_calls() fails instead, with "fake failure: <name>".
class FakeWindow final : public platform::Window {
public:
    explicit FakeWindow(platform::WindowOptions options);

    const std::string& label() const override { return m_options.label; }

    base::Result<void> show() override;
    base::Result<void> unminimize() override;
    base::Result<void> focus() override;
    base::Result<void> set_title(std::string_view title) override;
    base::Result<void> set_outer_position(base::PhysicalPosition position) override;
    base::Result<void> set_content_size(base::PhysicalSize size) override;
    base::Result<void> maximize() override;

    base::Result<bool> is_focused() const override;
    base::Result<bool> is_maximized() const override;
    base::Result<bool> is_minimized() const override;
    base::Result<bool> is_full_screen() const override;
    base::Result<bool> is_decorated() const override;
    base::Result<bool> is_resizable() const override;
    base::Result<base::PhysicalPosition> outer_position() const override;
    base::Result<base::PhysicalSize> inner_size() const override;
    bool reports_position() const override { return position_reported; }

    void subscribe(std::function<void(const platform::WindowEvent&)> handler) override;

    std::string address() const override { return shown_address; }
    base::Result<void> evaluate_script(std::string_view script) override;
    base::Result<void> reload() override;
    base::Result<void> load(std::string_view url) override;
    base::Result<void> print() override;
    base::Result<void> set_zoom(double factor) override;
    base::Result<double> zoom() const override;
    base::Result<void> reload_bypassing_cache() override;
    base::Result<void> go_back() override;
    base::Result<void> go_forward() override;
    base::Result<void> find(platform::FindStep step) override;
    base::Result<void> copy_to_clipboard(std::string_view text) override;
    base::Result<void> download(std::string_view url) override;

    base::Result<void> show_keyboard_shortcuts() override { return request("show_keyboard_shortcuts"); }

    void show_notice(const platform::Notice& notice) override;
    void hide_notice() override;
    void ask_to_resend_form(const platform::FormResend&) override { command("ask_to_resend_form"); }
    void resend_form(const std::string&) override { command("resend_form"); }
    void fill_sign_in(const std::string& origin, const platform::SavedSignIn& sign_in) override
    {
        command("fill_sign_in");
        filled.emplace_back(origin, sign_in);
    }
    void show_passing_notice(const platform::PassingNotice& notice) override;
    void hide_passing_notice() override;
    void show_link_hint(std::string_view text) override;
    void show_find_status(std::string_view text) override;
    void search_page(platform::PageSearch search) override;
    void leave_full_screen() override;
    void offer_leave_bar(bool offered) override;
    void show_load_progress_after(std::chrono::milliseconds delay) override;
    void show_page_picture_while_pending() override;
    void set_own_background(bool own) override;
    void show_unresponsive_question(const platform::UnresponsiveQuestion& question) override;
    void hide_unresponsive_question() override;
    void tell_unresponsive_pages() override { command("tell_unresponsive_pages"); }
    void take_sign_in(platform::SignInTicket ticket) override
    {
        command("take_sign_in");
        sign_ins_taken.push_back(ticket);
        if (on_take_sign_in)
            on_take_sign_in(ticket);
    }
    void run_print_dialog() override;

    // The window's session, which the shell attached; none for a window made without one.
    platform::WindowEvents* events() const { return m_options.events.get(); }
    // The session's commands so far, by name ("show_notice", "search_page", ...), apart from calls().
    const std::vector<std::string>& commands() const { return m_commands; }

    // What the window was created with, handlers included, so a test can drive them.
    const platform::WindowOptions& options() const { return m_options; }
    // The names of the requests made so far, in order ("show", "set_title", ...).
    const std::vector<std::string>& calls() const { return m_calls; }
    std::set<std::string>& fail_calls() { return m_fail_calls; }
    // Delivers an event to the subscriber, as the toolkit would after a move, a resize or a close click.
    void emit(const platform::WindowEvent& event);

    // The state that requests change and queries report; tests may set it directly.
    std::string title;
    std::vector<std::string> scripts;
    std::vector<std::string> loaded;
    // The address of the page the window shows: the last one loaded.
    std::string shown_address;
    // Set by set_zoom; zoom() reads 1 before.
    std::optional<double> zoom_level;
    std::vector<platform::FindStep> find_steps;
    // What copy_to_clipboard put on the clipboard, last of all; none before.
    std::optional<std::string> clipboard;
    // The addresses download was asked for, in order.
    std::vector<std::string> downloads;
    base::PhysicalPosition position;
    base::PhysicalSize size;
    bool focused = false;
    bool maximized = false;
    bool minimized = false;
    bool full_screen = false;
    bool visible = false;
    bool decorated = true;
    bool resizable = true;
    // False for a window system that keeps positions to itself (Wayland): outer_position() still answers,
    // and set_outer_position does not change what it answers.
    bool position_reported = true;
    // Called with the name of each geometry request (set_outer_position, set_content_size, maximize)
    // once it has taken effect, so a test can act as a toolkit that reports the change at once.
    std::function<void(std::string_view request)> on_request;

    // The state the session's commands change.
    std::optional<platform::Notice> notice;
    // The sign-ins fill_sign_in was given, with the origin of the form each was for.
    std::vector<std::pair<std::string, platform::SavedSignIn>> filled;
    std::optional<platform::PassingNotice> passing_notice;
    std::string link_hint;
    std::string find_status_text;
    std::vector<platform::PageSearch> searches;
    bool leave_bar_offered = false;
    // The sign-in requests handed back in their turn, in order.
    std::vector<platform::SignInTicket> sign_ins_taken;
    // Puts a request handed back to the session again, as the backend does.
    std::function<void(platform::SignInTicket)> on_take_sign_in;
    // The question about a web process that does not answer, while it is shown.
    std::optional<platform::UnresponsiveQuestion> unresponsive_question;
    std::optional<std::chrono::milliseconds> load_progress_delay;
    bool own_background = false;
    // Called inside run_print_dialog, as while the dialog's own main loop runs.
    std::function<void()> while_print_dialog_open;

private:
    void command(std::string name);

    base::Result<void> request(std::string name);
    base::Result<void> query(std::string_view name) const;

    platform::WindowOptions m_options;
    std::vector<std::string> m_calls;
    std::vector<std::string> m_commands;
    std::set<std::string> m_fail_calls;
    std::function<void(const platform::WindowEvent&)> m_subscriber;
};

// How the fake shell carries tasks to the main thread.
enum class MainThreadTasks {
    RunAtOnce, // run_on_main runs the task before it returns
    Queue,     // run_on_main keeps the task until run_pending_tasks()
};

// A shell that owns FakeWindows. Its windows, the options they were made with and its monitors are all
// open to the test.
class FakeShell final : public platform::Shell {
public:
    explicit FakeShell(MainThreadTasks tasks = MainThreadTasks::RunAtOnce) : m_tasks(tasks) { }

    base::Result<platform::Window*> create_window(platform::WindowOptions options) override;
    std::vector<platform::Window*> windows() override;
    platform::Window* find_window(std::string_view label) override;
    base::Result<std::vector<base::Monitor>> monitors() override;
    void run_on_main(std::function<void()> task) override;
    // Keeps the task, with its delay, until run_later_tasks().
    void run_later(std::chrono::milliseconds delay, std::function<void()> task) override;
    void on_window_created(std::function<void(platform::Window&)> handler) override;
    void on_exit(std::function<void()> handler) override;

    // The next create_window calls fail with "fake failure: create_window" while this is set.
    bool fail_create_window = false;
    // False for a window system that keeps positions to itself (Wayland): the windows created from then
    // on say so, and their position reads as (0, 0) whatever was asked for.
    bool windows_report_positions = true;
    // What monitors() reports; an empty optional makes it fail.
    std::optional<std::vector<base::Monitor>> monitor_list = std::vector<base::Monitor> {
        { { 0, 0 }, { 1920, 1080 } },
    };

    // Every label create_window was asked for, failed attempts included.
    const std::vector<std::string>& requested_labels() const { return m_requested_labels; }
    FakeWindow* find_fake_window(std::string_view label);
    // Removes a window as when the user closes it.
    void close_window(std::string_view label);
    void run_pending_tasks();
    std::size_t pending_task_count() const { return m_pending.size(); }
    // The delays of the tasks kept by run_later, in the order they came; run_later_tasks runs them all.
    std::vector<std::chrono::milliseconds> later_delays() const;
    void run_later_tasks();
    // Lets the time pass: runs, in the order they fall due, the kept tasks whose delay is over by then,
    // the ones they keep in turn included.
    void pass_time(std::chrono::milliseconds elapsed);
    // Delivers the exit event to every subscriber.
    void exit();

private:
    MainThreadTasks m_tasks;
    std::vector<std::unique_ptr<FakeWindow>> m_windows;
    std::vector<std::string> m_requested_labels;
    std::deque<std::function<void()>> m_pending;
    struct LaterTask {
        std::chrono::milliseconds delay;
        // The fake time at which the task falls due.
        std::chrono::milliseconds due;
        std::function<void()> task;
    };
    std::vector<LaterTask> m_later;
    std::chrono::milliseconds m_now {};
    std::vector<std::function<void(platform::Window&)>> m_created_handlers;
    std::vector<std::function<void()>> m_exit_handlers;
};

// A launcher that starts nothing: it records each argument list and answers with a chosen outcome.
class FakeLauncher final : public platform::Launcher {
public:
    std::vector<std::string> launcher_command() const override { return command; }
    // Records the run and tells its outcome at once.
    void start(const std::vector<std::string>& argv, Ended ended) override;

    std::vector<std::string> command { "/usr/bin/gio", "open" };
    // The outcome of every run; an Error stands for a program that failed to start or exited non-zero.
    std::optional<base::Error> failure;
    std::vector<std::vector<std::string>> runs;
};

// A file viewer that records the paths it was asked to reveal.
class FakeFileViewer final : public platform::FileViewer {
public:
    void reveal_in_file_viewer(const std::vector<std::string>& absolute_paths) override
    {
        calls.push_back(absolute_paths);
        revealed.insert(revealed.end(), absolute_paths.begin(), absolute_paths.end());
    }

    // Every path asked for, and the paths of each call.
    std::vector<std::string> revealed;
    std::vector<std::vector<std::string>> calls;
};

// A keyring that holds its sign-ins in memory and answers when the test says (answer()), as the desktop's
// answers after the call has returned; or, made `absent`, answers that there is none.
class FakeKeyring final : public platform::Keyring {
public:
    void find(const std::string& origin,
              std::function<void(std::optional<std::vector<platform::SavedSignIn>>)> done) override;
    void keep(const std::string& origin, const platform::SavedSignIn& sign_in, std::function<void(bool)> done) override;
    void forget_all(std::function<void(bool)> done) override;
    // Gives every answer asked for so far; the calls made while answering wait for the next.
    void answer();

    bool absent = false;
    // The sign-ins kept, by origin, the latest first.
    std::map<std::string, std::vector<platform::SavedSignIn>> kept;
    // The origins looked up so far.
    std::vector<std::string> lookups;

private:
    std::vector<std::function<void()>> m_answers;
};

// A stand-in for the web view configuration of a new-window request, which only a backend defines. It
// points into owner and is never read; owner's use count tells whether a handler still holds it.
std::shared_ptr<platform::WebViewConfiguration> fake_web_view_configuration(const std::shared_ptr<int>& owner);

// The fakes bundled with an application handle over them, for tests of the handlers that take an App.
struct FakePlatform {
    FakeShell shell;
    FakeLauncher launcher;
    FakeFileViewer file_viewer;
    app::App app { app::app_settings, app::site_addresses(), shell, launcher, file_viewer, {} };
};

} // namespace kavetta::fake
