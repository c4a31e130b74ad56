#pragma once

#include "base/geometry.h"
#include "base/result.h"
#include "platform/window.h"
#include "policy/app.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kavetta {

// What is remembered of one window between runs. Sizes are content sizes and positions are the frame's
// top-left corner, both in physical pixels.
struct SavedWindowRecord {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t prev_x = 0;
    std::int32_t prev_y = 0;
    bool maximized = false;
    // The last three are kept so that they survive a round trip through the file; nothing reads them.
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;

    bool operator==(const SavedWindowRecord&) const = default;
};

using WindowStateMap = std::map<std::string, SavedWindowRecord>;

// Parses the window-state file. Any departure from the accepted form (a duplicate member, a missing
// member, a fraction or out-of-range number, a non-boolean flag, text after the top-level object, an
// array record of other than ten values) makes the whole file count as absent.
std::optional<WindowStateMap> parse_window_states(std::string_view text);

// The file's text: two-space indentation, the ten members of each record in their fixed order, no
// trailing newline, and "{}" for an empty map.
std::string serialize_window_states(const WindowStateMap& states);

// Updates a record from a live window: the maximised state always, the size and position only when the
// window is neither maximised nor minimised, and the position only where the window system reports it.
Result<void> refresh_window_state(const platform::Window& window, SavedWindowRecord& record);

// The choices the application makes when it registers window-state persistence.
struct WindowStateRegistration {
    // The file's name inside the configuration directory.
    std::string file_name;
    // Which windows are restored and recorded, by label.
    std::function<bool(std::string_view label)> is_tracked;
};

// What a restore asked of a window. The window system carries a restore out after the restore itself is
// over: it places the window when it maps it, maximises it when the window manager gets to it, and the
// toolkit reports the outcome later still. Until a report shows something the restore did not ask for,
// the window's moves are the restore's own and are not recorded as the user's.
struct RestoreRequest {
    // The outer position asked for; none when the saved place lies on no monitor and is left to the system.
    std::optional<platform::PhysicalPosition> position;
    bool maximized = false;

    // Whether the window's move to `moved_to`, reported while it is or is not maximised, is this
    // request's outcome: the maximised window's own place, wherever the window manager puts it, or the
    // place asked for, which is also where the restored window goes back to when it is unmaximised.
    bool explains(platform::PhysicalPosition moved_to, bool now_maximized) const;
};

// A lock that may be tested by the thread that holds it. Window events can be delivered while a restore
// on the same thread holds the lock (a backend may emit them from inside a window request), and testing
// a std::mutex from its owning thread is undefined; here it simply reports the lock as held.
class RestoreLock {
public:
    void lock();
    bool try_lock();
    void unlock();

private:
    std::atomic<bool> m_held { false };
};

// Remembers the size, position and maximised state of the tracked windows across runs. Every other
// aspect of a window (visibility, decorations, full screen) is neither restored nor recorded. All
// failures are silent: the application goes on without the saved state.
class WindowStatePersistence {
public:
    explicit WindowStatePersistence(WindowStateRegistration registration);

    // Loads the file now, restores every window the shell creates from now on, and saves at the exit event.
    // The object must outlive the shell's event loop.
    void install(App& app);

    void load_window_states(const App& app);
    void restore_window_state(App& app, platform::Window& window);
    void on_window_state_event(platform::Window& window, const platform::WindowEvent& event);
    void save_window_states(App& app);

    std::optional<std::string> state_file_path(const App& app) const;
    // A copy of the records, taken under the cache lock.
    WindowStateMap window_states() const;

private:
    RestoreRequest apply_saved_state(App& app, platform::Window& window, const SavedWindowRecord& record);

    WindowStateRegistration m_registration;
    RestoreLock m_restore_lock;
    // Recursive: when the display is lost, the exit event runs from inside a window call that may
    // already hold it (a restore's request, a refresh's query), and it must still write the file.
    mutable std::recursive_mutex m_cache_mutex;
    WindowStateMap m_window_state_cache;
    // The restores whose outcome the window system has not yet reported, by label; under the cache lock.
    std::map<std::string, RestoreRequest> m_pending_restores;
};

} // namespace kavetta
