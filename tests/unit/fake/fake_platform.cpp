/*
 * Keeps windows, a shell, a launcher and a keyring in memory for the logic under test to drive.
 * Window requests pass through one helper that logs them and decides whether they fail, queries
 * through another that can fail but logs nothing, and the session's commands go to a log of their
 * own. The shell owns the windows and holds queued tasks and a pretend clock that moves when a
 * test says so. The keyring stores its answers as closures until answer() runs them, so callers
 * meet replies that come late.
 */
#include "fake/fake_platform.h"

#include <algorithm>
#include <utility>

namespace kavetta::fake {

namespace {

base::Error fake_failure(std::string_view name)
{
    return base::Error { "fake failure: " + std::string(name) };
}

} // namespace

// The class declares title before m_options, so title is copied from options before options is
// moved away. Reversing the declarations would read a moved-from title. The body reads m_options
// for the same reason.
FakeWindow::FakeWindow(platform::WindowOptions options) : title(options.title), m_options(std::move(options))
{
    if (m_options.position)
        position = { static_cast<std::int32_t>(m_options.position->x),
                     static_cast<std::int32_t>(m_options.position->y) };
    if (m_options.inner_size)
        size = { static_cast<std::uint32_t>(m_options.inner_size->width),
                 static_cast<std::uint32_t>(m_options.inner_size->height) };
}

base::Result<void> FakeWindow::request(std::string name)
{
    // Looked up before the name is moved into the log. A failing request is logged too, so a test
    // sees the attempt, and the error text has to be built from the log's copy.
    bool failing = m_fail_calls.contains(name);
    m_calls.push_back(std::move(name));
    if (failing)
        return fake_failure(m_calls.back());
    return {};
}

// Checks the same set of failing names as request() but leaves calls() alone, so reading state
// never disturbs the list of requests a test compares.
base::Result<void> FakeWindow::query(std::string_view name) const
{
    if (m_fail_calls.contains(std::string(name)))
        return fake_failure(name);
    return {};
}

base::Result<void> FakeWindow::show()
{
    auto result = request("show");
    if (result)
        visible = true;
    return result;
}

base::Result<void> FakeWindow::unminimize()
{
    auto result = request("unminimize");
    if (result)
        minimized = false;
    return result;
}

// Touches this window alone: other fake windows keep their own focused flag, and a minimized
// window stays minimized.
base::Result<void> FakeWindow::focus()
{
    auto result = request("focus");
    if (result)
        focused = true;
    return result;
}

base::Result<void> FakeWindow::set_title(std::string_view new_title)
{
    auto result = request("set_title");
    if (result)
        title = new_title;
    return result;
}

base::Result<void> FakeWindow::set_outer_position(base::PhysicalPosition new_position)
{
    auto result = request("set_outer_position");
    if (result) {
        // Where positions are not reported, the request may place the window, but it still reads (0, 0).
        if (position_reported)
            position = new_position;
        // Runs inside the caller's request, after the position is stored, so a handler that reads
        // it back sees the new value. It runs even where the position is not reported and so has
        // not changed.
        if (on_request)
            on_request("set_outer_position");
    }
    return result;
}

base::Result<void> FakeWindow::set_content_size(base::PhysicalSize new_size)
{
    auto result = request("set_content_size");
    if (result) {
        size = new_size;
        if (on_request)
            on_request("set_content_size");
    }
    return result;
}

// Position and size stay as they were, so later queries still answer with the geometry from
// before.
base::Result<void> FakeWindow::maximize()
{
    auto result = request("maximize");
    if (result) {
        maximized = true;
        if (on_request)
            on_request("maximize");
    }
    return result;
}

base::Result<bool> FakeWindow::is_focused() const
{
    // The variable holds the query's result, which tests false on an error, so "!failed" is the
    // branch taken when the query did fail.
    if (auto failed = query("is_focused"); !failed)
        return failed.error();
    return focused;
}

base::Result<bool> FakeWindow::is_maximized() const
{
    if (auto failed = query("is_maximized"); !failed)
        return failed.error();
    return maximized;
}

base::Result<bool> FakeWindow::is_full_screen() const
{
    if (auto failed = query("is_full_screen"); !failed)
        return failed.error();
    return full_screen;
}

base::Result<bool> FakeWindow::is_minimized() const
{
    if (auto failed = query("is_minimized"); !failed)
        return failed.error();
    return minimized;
}

base::Result<bool> FakeWindow::is_decorated() const
{
    if (auto failed = query("is_decorated"); !failed)
        return failed.error();
    return decorated;
}

base::Result<bool> FakeWindow::is_resizable() const
{
    if (auto failed = query("is_resizable"); !failed)
        return failed.error();
    return resizable;
}

base::Result<base::PhysicalPosition> FakeWindow::outer_position() const
{
    if (auto failed = query("outer_position"); !failed)
        return failed.error();
    return position;
}

base::Result<base::PhysicalSize> FakeWindow::inner_size() const
{
    if (auto failed = query("inner_size"); !failed)
        return failed.error();
    return size;
}

// There is one slot, so a second subscription replaces the first.
void FakeWindow::subscribe(std::function<void(const platform::WindowEvent&)> handler)
{
    m_subscriber = std::move(handler);
}

// Changes none of the window's state: a test that reports a move sets position itself as well.
// Without a subscriber the event is dropped.
void FakeWindow::emit(const platform::WindowEvent& event)
{
    if (m_subscriber)
        m_subscriber(event);
}

base::Result<void> FakeWindow::evaluate_script(std::string_view script)
{
    auto result = request("evaluate_script");
    if (result)
        scripts.emplace_back(script);
    return result;
}

base::Result<void> FakeWindow::reload()
{
    return request("reload");
}

base::Result<void> FakeWindow::load(std::string_view url)
{
    auto result = request("load");
    if (result) {
        loaded.emplace_back(url);
        shown_address = url;
    }
    return result;
}

base::Result<void> FakeWindow::print()
{
    return request("print");
}

base::Result<void> FakeWindow::set_zoom(double factor)
{
    auto result = request("set_zoom");
    if (result)
        zoom_level = factor;
    return result;
}

base::Result<double> FakeWindow::zoom() const
{
    if (auto failed = query("zoom"); !failed)
        return failed.error();
    return zoom_level.value_or(1.0);
}

base::Result<void> FakeWindow::reload_bypassing_cache()
{
    return request("reload_bypassing_cache");
}

// No history is kept, so going back or forward is logged but shown_address stays the same.
base::Result<void> FakeWindow::go_back()
{
    return request("go_back");
}

base::Result<void> FakeWindow::go_forward()
{
    return request("go_forward");
}

base::Result<void> FakeWindow::find(platform::FindStep step)
{
    auto result = request("find");
    if (result)
        find_steps.push_back(step);
    return result;
}

base::Result<void> FakeWindow::copy_to_clipboard(std::string_view text)
{
    auto result = request("copy_to_clipboard");
    if (result)
        clipboard = std::string(text);
    return result;
}

// Commands return nothing, so fail_calls() has no effect on them. The name is logged even when
// nothing changes, as when a notice that is not shown is hidden.
void FakeWindow::command(std::string name)
{
    m_commands.push_back(std::move(name));
}

void FakeWindow::show_notice(const platform::Notice& shown)
{
    command("show_notice");
    notice = shown;
}

void FakeWindow::hide_notice()
{
    command("hide_notice");
    notice.reset();
}

void FakeWindow::show_passing_notice(const platform::PassingNotice& shown)
{
    command("show_passing_notice");
    passing_notice = shown;
}

void FakeWindow::hide_passing_notice()
{
    command("hide_passing_notice");
    passing_notice.reset();
}

void FakeWindow::show_link_hint(std::string_view text)
{
    command("show_link_hint");
    link_hint = text;
}

void FakeWindow::show_find_status(std::string_view text)
{
    command("show_find_status");
    find_status_text = text;
}

void FakeWindow::search_page(platform::PageSearch search)
{
    command("search_page");
    searches.push_back(search);
}

void FakeWindow::leave_full_screen()
{
    command("leave_full_screen");
    full_screen = false;
}

void FakeWindow::offer_leave_bar(bool offered)
{
    command("offer_leave_bar");
    leave_bar_offered = offered;
}

void FakeWindow::show_load_progress_after(std::chrono::milliseconds delay)
{
    command("show_load_progress_after");
    load_progress_delay = delay;
}

void FakeWindow::show_page_picture_while_pending()
{
    command("show_page_picture_while_pending");
}

void FakeWindow::set_own_background(bool own)
{
    command("set_own_background");
    own_background = own;
}

void FakeWindow::show_unresponsive_question(const platform::UnresponsiveQuestion& question)
{
    command("show_unresponsive_question");
    unresponsive_question = question;
}

void FakeWindow::hide_unresponsive_question()
{
    command("hide_unresponsive_question");
    unresponsive_question.reset();
}

void FakeWindow::run_print_dialog()
{
    command("run_print_dialog");
    // Runs before the command returns, so a test can deliver events or change the window while its
    // caller is still waiting on the dialog.
    if (while_print_dialog_open)
        while_print_dialog_open();
}

base::Result<void> FakeWindow::download(std::string_view url)
{
    auto result = request("download");
    if (result)
        downloads.emplace_back(url);
    return result;
}

base::Result<platform::Window*> FakeShell::create_window(platform::WindowOptions options)
{
    // Read before options is moved into the window below.
    m_requested_labels.push_back(options.label);
    if (fail_create_window)
        return fake_failure("create_window");
    // The window lives on the heap, so pointers handed out stay valid while the vector grows,
    // until close_window destroys it.
    auto& window = *m_windows.emplace_back(std::make_unique<FakeWindow>(std::move(options)));
    // The session is attached before the creation handlers run, so they meet a window whose
    // session already knows it.
    if (window.events())
        window.events()->attach(window);
    if (!windows_report_positions) {
        window.position_reported = false;
        window.position = {};
    }
    for (auto& handler : m_created_handlers)
        handler(window);
    return static_cast<platform::Window*>(&window);
}

std::vector<platform::Window*> FakeShell::windows()
{
    std::vector<platform::Window*> result;
    for (auto& window : m_windows)
        result.push_back(window.get());
    return result;
}

platform::Window* FakeShell::find_window(std::string_view label)
{
    return find_fake_window(label);
}

// Labels are not checked for duplicates: the window made first is found, whereas close_window
// removes every match.
FakeWindow* FakeShell::find_fake_window(std::string_view label)
{
    auto found = std::find_if(m_windows.begin(), m_windows.end(),
                              [label](auto& window) { return window->label() == label; });
    return found == m_windows.end() ? nullptr : found->get();
}

base::Result<std::vector<base::Monitor>> FakeShell::monitors()
{
    // An empty list is still a success; only the missing optional fails.
    if (!monitor_list)
        return fake_failure("monitors");
    return *monitor_list;
}

void FakeShell::run_later(std::chrono::milliseconds delay, std::function<void()> task)
{
    m_later.push_back({ .delay = delay, .due = m_now + delay, .task = std::move(task) });
}

std::vector<std::chrono::milliseconds> FakeShell::later_delays() const
{
    std::vector<std::chrono::milliseconds> delays;
    for (const auto& later : m_later)
        delays.push_back(later.delay);
    return delays;
}

void FakeShell::run_later_tasks()
{
    // Taking the list first makes tasks queued meanwhile wait for the next call. Tasks run in the
    // order they were added, whatever their delays, and the clock does not move.
    auto tasks = std::exchange(m_later, {});
    for (auto& later : tasks)
        later.task();
}

// With the clock at 0, a task that queues itself again every 10 ms runs at 10 and 20 when 25 ms
// pass. Its next turn, due at 30, stays queued and the clock ends at 25. Tasks due at the same
// moment run in the order they were added.
void FakeShell::pass_time(std::chrono::milliseconds elapsed)
{
    const auto until = m_now + elapsed;
    for (;;) {
        auto next = std::min_element(m_later.begin(), m_later.end(),
                                     [](const LaterTask& a, const LaterTask& b) { return a.due < b.due; });
        if (next == m_later.end() || next->due > until)
            break;
        m_now = next->due;
        // Moved out and erased before it runs, because the task may call run_later, and growing
        // m_later would invalidate next.
        auto task = std::move(next->task);
        m_later.erase(next);
        task();
    }
    m_now = until;
}

void FakeShell::run_on_main(std::function<void()> task)
{
    if (m_tasks == MainThreadTasks::RunAtOnce)
        task();
    else
        m_pending.push_back(std::move(task));
}

void FakeShell::run_pending_tasks()
{
    // A task may queue further tasks; they run in the same pass, in order.
    while (!m_pending.empty()) {
        // Taken off the queue first, so a task that itself calls run_pending_tasks() does not run
        // twice.
        auto task = std::move(m_pending.front());
        m_pending.pop_front();
        task();
    }
}

void FakeShell::on_window_created(std::function<void(platform::Window&)> handler)
{
    m_created_handlers.push_back(std::move(handler));
}

void FakeShell::on_exit(std::function<void()> handler)
{
    m_exit_handlers.push_back(std::move(handler));
}

// Sends no event; a test that needs the close reported must emit it beforehand, while the window
// exists.
void FakeShell::close_window(std::string_view label)
{
    std::erase_if(m_windows, [label](auto& window) { return window->label() == label; });
}

void FakeShell::exit()
{
    for (auto& handler : m_exit_handlers)
        handler();
}

void FakeLauncher::start(const std::vector<std::string>& argv, Ended ended)
{
    runs.push_back(argv);
    // Called before start returns, so the caller must be ready for its outcome by then. The run is
    // already recorded.
    ended(failure ? base::Result<void>(*failure) : base::Result<void>());
}

std::shared_ptr<platform::WebViewConfiguration> fake_web_view_configuration(const std::shared_ptr<int>& owner)
{
    // The aliasing constructor shares the owner's count but stores another pointer: one owner
    // reads a use count of 2 while a handler holds the result. The int is still what gets released
    // at the end.
    return std::shared_ptr<platform::WebViewConfiguration>(
        owner, reinterpret_cast<platform::WebViewConfiguration*>(owner.get()));
}

void FakeKeyring::find(const std::string& origin,
                       std::function<void(std::optional<std::vector<platform::SavedSignIn>>)> done)
{
    lookups.push_back(origin);
    // The origin is copied because the caller's string may be gone by the time of the answer.
    // absent is read then too, so a test can still change it after the call. No keyring gives
    // nullopt, nothing kept gives an empty list.
    m_answers.push_back([this, origin, done = std::move(done)] {
        if (absent) {
            done(std::nullopt);
            return;
        }
        auto found = kept.find(origin);
        done(found == kept.end() ? std::vector<platform::SavedSignIn> {} : found->second);
    });
}

void FakeKeyring::keep(const std::string& origin, const platform::SavedSignIn& sign_in, std::function<void(bool)> done)
{
    m_answers.push_back([this, origin, sign_in, done = std::move(done)] {
        if (absent) {
            done(false);
            return;
        }
        auto& sign_ins = kept[origin];
        // Inside this lambda, kept is one sign-in and hides the map. Dropping the user's old entry
        // before inserting in front keeps one per user: with b then a stored, keeping a again
        // gives the new a, then b.
        std::erase_if(sign_ins, [&sign_in](const platform::SavedSignIn& kept) { return kept.user == sign_in.user; });
        sign_ins.insert(sign_ins.begin(), sign_in);
        done(true);
    });
}

void FakeKeyring::forget_all(std::function<void(bool)> done)
{
    m_answers.push_back([this, done = std::move(done)] {
        if (!absent)
            kept.clear();
        done(!absent);
    });
}

void FakeKeyring::answer()
{
    // The callbacks may ask for more and so append to m_answers, which would break a loop over the
    // member itself. Answers come in the order asked, so a find after a keep sees the new sign-in.
    for (auto& answer : std::exchange(m_answers, {}))
        answer();
}

} // namespace kavetta::fake
