#pragma once

// The step that keeps the window-state file: reads it at start, restores each tracked window from its
// record as the window system allows, follows the user's moves and resizes, and writes the file at the
// exit event. The file's form and the restore's plan are the persistence layer's (persistence/window_state.h).

#include "app/app.h"
#include "persistence/window_state.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace kavetta::app {

// The choices the application makes when it registers window-state persistence.
struct WindowStateRegistration {
    // Which windows are restored and recorded, by label.
    std::function<bool(std::string_view label)> is_tracked;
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

    const persistence::WindowStateMap& window_states() const { return m_window_state_cache; }

private:
    WindowStateRegistration m_registration;
    // Set while a restore makes its requests: a backend may report their outcome from inside a request,
    // and those moves and resizes are the restore's, not the user's.
    bool m_restoring = false;
    persistence::WindowStateMap m_window_state_cache;
    // The restores whose outcome the window system has not yet reported, by label.
    std::map<std::string, persistence::RestoreRequest> m_pending_restores;
    // The labels of the windows whose recorded position is still the place they stood in last neither
    // maximised nor full screen. A maximised window goes back to its record's previous position, the
    // place before its last move, which is that place only when maximising reported a move; a window
    // maximised in full screen reports none (its full screen's moves are not recorded), and its position
    // on record is that place.
    std::set<std::string> m_at_unmaximized_place;
    // Refreshes the record from the live window, and gives a maximised one the place it goes back to.
    base::Result<void> refresh(const platform::Window& window, persistence::SavedWindowRecord& record) const;
};

} // namespace kavetta::app
