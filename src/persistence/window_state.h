#pragma once

#include "base/geometry.h"
#include "base/result.h"
#include "platform/window.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavetta::persistence {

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
// window is neither maximised, minimised nor full screen, and the position only where the window system
// reports it.
base::Result<void> refresh_window_state(const platform::Window& window, SavedWindowRecord& record);

// What a restore asked of a window. The window system carries a restore out after the restore itself is
// over: it places the window when it maps it, maximises it when the window manager gets to it, and the
// toolkit reports the outcome later still. Until a report shows something the restore did not ask for,
// the window's moves are the restore's own and are not recorded as the user's.
struct RestoreRequest {
    // The outer position asked for; none when the saved place lies on no monitor and is left to the system.
    std::optional<base::PhysicalPosition> position;
    bool maximized = false;

    // Whether the window's move to `moved_to`, reported while it is or is not maximised, is this
    // request's outcome: the maximised window's own place, wherever the window manager puts it, or the
    // place asked for, which is also where the restored window goes back to when it is unmaximised.
    bool explains(base::PhysicalPosition moved_to, bool now_maximized) const;
};

// A window's record as it stands now, for a window that has none: what refresh_window_state reads, with
// the content area centred on the first monitor where the window system keeps the window's place to
// itself.
base::Result<SavedWindowRecord> record_from_window(const platform::Window& window,
                                                   const base::Result<std::vector<base::Monitor>>& monitors);

// What restoring a saved record asks of its window, in this order: the outer position (none when no
// corner of the saved place lies on one of the monitors, so that the system places it), the content size,
// and whether to maximise it.
struct RestorePlan {
    std::optional<base::PhysicalPosition> position;
    base::PhysicalSize size;
    bool maximize = false;
};

RestorePlan restore_plan(const SavedWindowRecord& record, const std::vector<base::Monitor>& monitors);

} // namespace kavetta::persistence
