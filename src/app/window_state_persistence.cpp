#include "app/window_state_persistence.h"

#include "platform/user_dirs.h"

#include <array>
#include <fstream>
#include <glib.h>
#include <vector>

namespace kavetta::app {

using base::PhysicalSize;
using platform::Window;

namespace {

// The file holds a handful of small records; anything far larger is not a file this program wrote, and
// reading it whole would only cost memory before it is rejected.
constexpr std::size_t max_state_file_bytes = 1 << 20;
constexpr std::size_t read_buffer_bytes = 8192;

// A query whose failure counts as "no".
bool answers_yes(const base::Result<bool>& answer)
{
    return answer.has_value() && answer.value();
}

std::optional<std::string> read_state_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text;
    std::array<char, read_buffer_bytes> buffer;
    while (file.read(buffer.data(), buffer.size()) || file.gcount() > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(file.gcount()));
        if (text.size() > max_state_file_bytes)
            return std::nullopt;
    }
    if (file.bad())
        return std::nullopt;
    return text;
}

} // namespace

WindowStatePersistence::WindowStatePersistence(WindowStateRegistration registration)
    : m_registration(std::move(registration))
{
}

void WindowStatePersistence::install(App& app)
{
    load_window_states(app);
    app.shell.on_window_created([this, &app](Window& window) { restore_window_state(app, window); });
    app.shell.on_exit([this, &app] { save_window_states(app); });
}

void WindowStatePersistence::load_window_states(const App& app)
{
    persistence::WindowStateMap states;
    if (auto path = platform::window_state_path(app.dirs)) {
        if (auto text = read_state_file(*path)) {
            if (auto parsed = persistence::parse_window_states(*text))
                states = std::move(*parsed);
        }
    }
    m_window_state_cache = std::move(states);
}

namespace {

// Asks the window for what the saved record's plan says, in its order, and tells what was asked; a failed
// request ends the restore there and asks nothing more.
persistence::RestoreRequest carry_out_restore(App& app, Window& window, const persistence::SavedWindowRecord& record)
{
    persistence::RestoreRequest asked;
    auto monitors = app.shell.monitors();
    if (!monitors)
        return asked;
    const persistence::RestorePlan plan = persistence::restore_plan(record, *monitors);
    if (plan.position) {
        if (!window.set_outer_position(*plan.position))
            return asked;
        asked.position = plan.position;
    }
    if (window.set_content_size(plan.size) && plan.maximize && window.maximize())
        asked.maximized = true;
    return asked;
}

} // namespace

void WindowStatePersistence::restore_window_state(App& app, Window& window)
{
    const std::string label = window.label();
    if (!m_registration.is_tracked(label))
        return;

    m_pending_restores.erase(label);
    m_at_unmaximized_place.erase(label);
    m_restoring = true;
    auto saved = m_window_state_cache.find(label);
    if (saved != m_window_state_cache.end() && saved->second != persistence::SavedWindowRecord {}) {
        // A failed request ends the restore where it is; the window keeps what was applied. The record is
        // copied, since an exit event from inside a request refreshes the records.
        const persistence::SavedWindowRecord record = saved->second;
        const persistence::RestoreRequest asked = carry_out_restore(app, window, record);
        if (asked.position || asked.maximized)
            m_pending_restores.emplace(label, asked);
    } else if (auto current = persistence::record_from_window(window, app.shell.monitors())) {
        m_window_state_cache.insert_or_assign(label, *current);
    } else {
        m_window_state_cache.try_emplace(label);
    }
    m_restoring = false;
    // Where the window system keeps positions to itself, the positions on record stay as they are.
    if (auto record = m_window_state_cache.find(label);
        window.reports_position() && record != m_window_state_cache.end()) {
        if (!record->second.maximized)
            m_at_unmaximized_place.insert(label);
    }

    // The subscription belongs to the window and ends with it, so capturing it here is safe.
    window.subscribe([this, &window](const platform::WindowEvent& event) { on_window_state_event(window, event); });
}

void WindowStatePersistence::on_window_state_event(Window& window, const platform::WindowEvent& event)
{
    if (std::holds_alternative<platform::WindowCloseRequested>(event)) {
        auto record = m_window_state_cache.find(window.label());
        if (record != m_window_state_cache.end())
            (void)refresh(window, record->second);
        return;
    }

    // Moves and resizes that a restore causes describe the restore, not the user; they are not recorded.
    if (const auto* moved = std::get_if<platform::WindowMoved>(&event)) {
        // A window system that keeps positions to itself reports a passing (0, 0) for every window.
        // A full-screen window stands at the screen's corner whatever the user's place for it.
        if (m_restoring || !window.reports_position() || answers_yes(window.is_minimized())
            || answers_yes(window.is_full_screen()))
            return;
        auto record = m_window_state_cache.find(window.label());
        if (record == m_window_state_cache.end())
            return;
        // The window system reports the restore's own placement only after the restore is over. The
        // first move that the restore does not explain is someone else's, and from then on every move is.
        if (auto pending = m_pending_restores.find(window.label()); pending != m_pending_restores.end()) {
            if (pending->second.explains(moved->position, answers_yes(window.is_maximized())))
                return;
            m_pending_restores.erase(pending);
        }
        record->second.prev_x = record->second.x;
        record->second.prev_y = record->second.y;
        record->second.x = moved->position.x;
        record->second.y = moved->position.y;
        if (answers_yes(window.is_maximized()))
            m_at_unmaximized_place.erase(window.label());
        else
            m_at_unmaximized_place.insert(window.label());
        return;
    }

    if (const auto* resized = std::get_if<platform::WindowResized>(&event)) {
        if (m_restoring || answers_yes(window.is_minimized()) || answers_yes(window.is_full_screen()))
            return;
        auto record = m_window_state_cache.find(window.label());
        if (record == m_window_state_cache.end())
            return;
        // Whether it is maximised now, kept for a quit in full screen, where the window system may no
        // longer say.
        record->second.maximized = answers_yes(window.is_maximized());
        // Only a window that can be maximised at all is asked whether it is.
        const bool counts_as_maximized = answers_yes(window.is_decorated()) && answers_yes(window.is_resizable())
            && answers_yes(window.is_maximized());
        if (counts_as_maximized)
            return;
        auto measured = window.inner_size();
        const PhysicalSize size = measured ? *measured : resized->size;
        record->second.width = size.width;
        record->second.height = size.height;
    }
}

base::Result<void> WindowStatePersistence::refresh(const Window& window, persistence::SavedWindowRecord& record) const
{
    const bool at_unmaximized_place = m_at_unmaximized_place.contains(window.label());
    auto refreshed = persistence::refresh_window_state(window, record);
    if (refreshed && record.maximized && at_unmaximized_place) {
        record.prev_x = record.x;
        record.prev_y = record.y;
    }
    return refreshed;
}

void WindowStatePersistence::save_window_states(App& app)
{
    auto path = platform::window_state_path(app.dirs);
    if (!path)
        return;
    const std::vector<Window*> windows = app.shell.windows();

    for (auto& [label, record] : m_window_state_cache) {
        for (Window* window : windows) {
            if (window->label() != label)
                continue;
            // One failed refresh abandons the save, leaving the previous file as it is.
            if (!refresh(*window, record))
                return;
            break;
        }
    }

    if (g_mkdir_with_parents(app.dirs.config_dir->c_str(), 0777) != 0)
        return;
    // A crash mid-write must never leave a torn file: the text goes to a temporary file in the same
    // directory, is flushed, and is then renamed over the old one.
    const std::string text = persistence::serialize_window_states(m_window_state_cache);
    g_file_set_contents_full(path->c_str(), text.data(), static_cast<gssize>(text.size()),
                             G_FILE_SET_CONTENTS_CONSISTENT, 0666, nullptr);
}

} // namespace kavetta::app
